// The image as a school runs it, on a real engine (rootful podman, started by the tests): it
// serves the courseware through its published port, its own health check passes, the
// session's programs run as the image's numeric user, and its seats fit the share of the
// machine the container is given.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>

#include "engine.h"
#include "page_client.h"

namespace {

using namespace zelvane::deploy::test;
using namespace zelvane::web::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string kHost = "127.0.0.1";
constexpr unsigned kImageUser = 10001;

class Image : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string reason = skipped_reason();
        if (!reason.empty()) GTEST_SKIP() << reason;
    }
};

TEST_F(Image, ServesTheCoursewareHealthyAsItsNumericUser) {
    const auto asked = std::chrono::steady_clock::now();
    Container server("-p 127.0.0.1::8080");
    ASSERT_TRUE(server.started()) << server.start_error();
    const unsigned short port = server.port();
    ASSERT_TRUE(wait_http(port, 20s)) << server.logs();
    const auto answered = std::chrono::steady_clock::now();
    const HttpAnswer page = http_get(kHost, port, "/");
    EXPECT_EQ(page.status, 200);
    std::printf("image: %s bytes, built in %s s; container start to first page %.0f ms\n", figure("size_bytes").c_str(),
                figure("build_seconds").c_str(), std::chrono::duration<double, std::milli>(answered - asked).count());

    const HttpAnswer health = http_get(kHost, port, "/healthz");
    EXPECT_EQ(health.status, 200);
    EXPECT_NE(health.body.find("\"ready\":true"), std::string::npos) << health.body;
    // the image's own HEALTHCHECK, run by the engine inside the container (no shell in it)
    const Ran check = shell(podman("healthcheck run " + server.id()));
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(shell(podman("inspect --format '{{.Config.Healthcheck.Test}}' " + server.id())).output.find("/bin/sh"),
              std::string::npos);

    // a learner's session: every process of the container is the image's user, none is root
    PageClient learner;
    ASSERT_TRUE(learner.open(kHost, port, {}));
    ASSERT_TRUE(learner.settle(300ms, 20s)) << server.logs();
    std::set<std::string> names;
    for (const auto& [uid, name] : server.processes()) {
        EXPECT_EQ(uid, kImageUser) << name;
        names.insert(name);
    }
    EXPECT_TRUE(names.count("zelvane-web")) << server.logs();
    EXPECT_TRUE(names.count("tutorix")) << "the launcher runs in the container";
    learner.close();

    // a real browser through the published port shows the menu
    const fs::path expected = fs::path(ZELVANE_BIN_DIR) / "deploy" / "menu-expected.png";
    const fs::path shot = fs::path(ZELVANE_BIN_DIR) / "deploy" / "menu-in-browser.png";
    const std::string drive = std::string(ZELVANE_RUN_DIR) + "/zelvane-drive -C " + ZELVANE_RUN_DIR +
                              " --speed real -e idle -e 'snapshot " + expected.string() +
                              "' -e 'key Esc' -e 'exit 0' -- ./tutorix";
    ASSERT_EQ(shell("ZELVANE_HEADLESS=1 " + drive).status, 0);
    const Ran browser =
        shell(std::string(ZELVANE_NODE) + " " + ZELVANE_SOURCE_DIR + "/tests/deploy/page_menu.mjs http://" + kHost +
              ":" + std::to_string(port) + "/ " + expected.string() + " " + shot.string());
    EXPECT_EQ(browser.status, 0) << browser.output << server.logs();
}

struct ShareCase {
    const char* name;
    const char* options;
    int seats;
    const char* source;
};

class ImageShare : public ::testing::TestWithParam<ShareCase> {
  protected:
    void SetUp() override {
        const std::string reason = skipped_reason();
        if (!reason.empty()) GTEST_SKIP() << reason;
    }
};

// Eight seats a core and one a 64 MiB: a quota of a core and a half, with a gigabyte, holds
// twelve (the quota binds on any machine of two cores or more, whatever its affinity gives the
// container); two cores of an affinity mask, with the host's memory, sixteen.
const ShareCase kShares[] = {
    {"CpuQuotaAndMemoryLimit", "--cpus 1.5 --memory 1g", 12, "cgroup cpu"},
    {"CpuSet", "--cpuset-cpus 0-1", 16, "CPU affinity"},
};

TEST_P(ImageShare, SeatsFitTheContainer) {
    const ShareCase& c = GetParam();
    Container server(std::string("-p 127.0.0.1::8080 ") + c.options);
    ASSERT_TRUE(server.started()) << server.start_error();
    ASSERT_TRUE(server.wait_log(" seats (", 20s)) << server.logs();
    const std::string log = server.logs();
    std::smatch line;
    ASSERT_TRUE(std::regex_search(log, line, std::regex(R"((\d+) seats \(([^\n]*)\))"))) << log;
    EXPECT_EQ(std::stoi(line[1]), c.seats) << line[0];
    EXPECT_NE(line[2].str().find(c.source), std::string::npos) << line[0];
    ASSERT_TRUE(wait_http(server.port(), 10s));
    EXPECT_NE(http_get(kHost, server.port(), "/healthz").body.find("\"free\":" + std::to_string(c.seats)),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Limits, ImageShare, ::testing::ValuesIn(kShares),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
