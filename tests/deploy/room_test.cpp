// A room of containers behind deploy/'s real nginx configuration: a new learner lands on a
// server with a free seat, a page whose connection dropped returns through nginx to its own
// container and session, and a container stopped with SIGTERM drains: its learner goes on,
// new ones go to the other.
#include <gtest/gtest.h>

#include "engine.h"
#include "nginx_front.h"
#include "page_client.h"

namespace {

using namespace zelvane::deploy::test;
using namespace zelvane::web::test;
using namespace std::chrono_literals;

const std::string kHost = "127.0.0.1";
constexpr std::uint16_t kSpace = 0x3920; // skips the opening: the learners wait at the menu

TEST(ImageRoom, ContainersBehindNginxTakeNewLearnersKeepReturningOnesAndDrain) {
    const std::string reason = skipped_reason();
    if (!reason.empty()) GTEST_SKIP() << reason;
    Container a("-p 127.0.0.1::8080", "--sessions 2 --name zelvane-a");
    Container b("-p 127.0.0.1::8080", "--sessions 2 --name zelvane-b");
    ASSERT_TRUE(a.started() && b.started()) << a.start_error() << b.start_error();
    ASSERT_TRUE(wait_http(a.port(), 20s) && wait_http(b.port(), 20s)) << a.logs() << b.logs();
    NginxFront nginx(a.port(), b.port());
    PageClient::Options options;
    options.origin = "http://" + kHost + ":" + std::to_string(nginx.port());

    // two learners, one on each server (nginx sends each to the one with fewer connections)
    PageClient first, second;
    ASSERT_TRUE(first.open(kHost, nginx.port(), options)) << nginx.log();
    first.key(kSpace);
    ASSERT_TRUE(first.settle(300ms, 20s));
    ASSERT_TRUE(second.open(kHost, nginx.port(), options));
    ASSERT_TRUE(second.settle(300ms, 20s));
    EXPECT_NE(first.server(), second.server());
    const Container& holder = first.server() == "zelvane-a" ? a : b;

    // the first page's connection drops; it comes back through nginx to its own container
    const std::uint64_t picture = first.picture_hash();
    first.vanish();
    ASSERT_TRUE(holder.wait_log("lost its page", 5s)) << holder.logs();
    ASSERT_TRUE(first.reopen(kHost, nginx.port(), "/ws?server=" + first.server()));
    ASSERT_TRUE(first.settle(300ms, 20s));
    EXPECT_EQ(first.picture_hash(), picture);
    EXPECT_EQ(holder.logs().find("ended after"), std::string::npos) << "the same session, not a new one";

    // the first learner's container is stopped as an orchestrator stops it: SIGTERM
    holder.signal("TERM");
    ASSERT_TRUE(holder.wait_log("draining", 5s)) << holder.logs();
    EXPECT_EQ(http_get(kHost, holder.port(), "/healthz").status, 503) << "not ready from the first moment";
    PageClient third;
    ASSERT_TRUE(third.open(kHost, nginx.port(), options)) << nginx.log();
    ASSERT_TRUE(third.settle(300ms, 20s));
    EXPECT_NE(third.server(), first.server()) << "a new learner goes to the server that is not draining";
    const std::uint64_t before = first.picture_hash();
    first.click(325, 255);
    EXPECT_TRUE(first.run_until([&] { return first.picture_hash() != before; }, 10s))
        << "the lesson goes on; frames " << first.frames() << ", close code " << first.close_code() << "; "
        << holder.logs();
    EXPECT_EQ(holder.logs().find("ended after"), std::string::npos) << holder.logs();
    first.close();
    second.close();
    third.close();
}

} // namespace
