// /metrics as a monitor scrapes it: Prometheus's own checker takes the exposition without a
// word, and the figures count what happened (a session started and ended by its page, a page
// refused by the full room, the bytes that went to the page).
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>
#include <sstream>

#include "page_client.h"
#include "web_server.h"
#include "zelvane/test/temp_dir.h"

namespace {

using namespace zelvane::web::test;
using namespace std::chrono_literals;

const std::string kServer = std::string(ZELVANE_RUN_DIR) + "/zelvane-web";
const std::string kHost = "127.0.0.1";

std::map<std::string, double> samples(const std::string& text) {
    std::map<std::string, double> values;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        const auto space = line.rfind(' ');
        values[line.substr(0, space)] = std::stod(line.substr(space + 1));
    }
    return values;
}

TEST(Metrics, PromtoolTakesThemAndTheyCountTheRoom) {
    WebServerProcess server(kServer, {"--sessions", "1"});
    ASSERT_TRUE(server.running());
    PageClient learner, turned_away;
    ASSERT_TRUE(learner.open(kHost, server.port(), {}));
    ASSERT_TRUE(learner.settle(300ms, 10s));
    int refused = 0;
    EXPECT_FALSE(turned_away.open(kHost, server.port(), {}, &refused));
    EXPECT_EQ(refused, 503);
    const auto during = samples(http_get(kHost, server.port(), "/metrics").body);
    EXPECT_EQ(during.at("zelvane_sessions"), 1);
    EXPECT_EQ(during.at("zelvane_seats_free"), 0);
    EXPECT_GT(during.at("zelvane_sessions_memory_bytes"), 0);
    const std::uint64_t received = learner.bytes_received();
    learner.close();
    ASSERT_TRUE(server.wait_log("ended after", 5s)) << server.log();

    const HttpAnswer metrics = http_get(kHost, server.port(), "/metrics");
    ASSERT_EQ(metrics.status, 200);
    zelvane::test::TempDir dir("metrics");
    const auto file = dir.write("metrics.txt", metrics.body);
    FILE* check = popen(("promtool check metrics < " + file.string() + " 2>&1").c_str(), "r");
    ASSERT_NE(check, nullptr);
    std::string said;
    char buffer[512];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, check)) > 0;)
        said.append(buffer, n);
    EXPECT_EQ(pclose(check), 0) << said << metrics.body;
    EXPECT_EQ(said, "") << "promtool's lint has nothing to say";

    const auto after = samples(metrics.body);
    EXPECT_EQ(after.at("zelvane_seats"), 1);
    EXPECT_EQ(after.at("zelvane_seats_free"), 1);
    EXPECT_EQ(after.at("zelvane_sessions"), 0);
    EXPECT_EQ(after.at("zelvane_draining"), 0);
    EXPECT_EQ(after.at("zelvane_sessions_started_total"), 1);
    EXPECT_EQ(after.at("zelvane_sessions_ended_total{reason=\"closed_by_the_page\"}"), 1) << metrics.body;
    // the client asked twice: the upgrade, then the same request as plain HTTP to read its status
    EXPECT_EQ(after.at("zelvane_pages_refused_total"), 2);
    EXPECT_GE(after.at("zelvane_sent_bytes_total"), static_cast<double>(received));
    EXPECT_GT(received, 1000u);
}

} // namespace
