// zelvane-web --check URL, the image's health check: status 0 only for an answer of 200; a
// refusal, another status or a URL it cannot use each say why and fail.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

#include "nginx_front.h"
#include "web_server.h"
#include "zelvane/test/case_name.h"

namespace {

using namespace zelvane::web::test;

const std::string kServer = std::string(ZELVANE_RUN_DIR) + "/zelvane-web";

struct CheckCase {
    const char* name;
    const char* target; // after http://127.0.0.1:PORT, or a whole URL when it has no leading '/'
    int status;
};

const CheckCase kCases[] = {
    {"StatusAnswers200", "/status", 0},
    {"HealthOfARoomWithSeats", "/healthz", 0},
    {"NotFoundFails", "/no-such-page", 1},
    {"NobodyListeningFails", "closed", 1},
    {"OnlyPlainHttp", "https://127.0.0.1:1/status", 2},
    {"NoHost", "http:///status", 2},
};

class Check : public ::testing::TestWithParam<CheckCase> {};

TEST_P(Check, ExitsZeroOnlyFor200) {
    const CheckCase& c = GetParam();
    WebServerProcess server(kServer, {"--sessions", "1"});
    ASSERT_TRUE(server.running());
    std::string url = c.target;
    if (url == "closed") url = "http://127.0.0.1:" + std::to_string(free_port("127.0.0.1")) + "/status";
    if (url.front() == '/') url = "http://127.0.0.1:" + std::to_string(server.port()) + url;
    const int status = std::system((kServer + " --check '" + url + "' 2>/dev/null").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status) << url;
}

INSTANTIATE_TEST_SUITE_P(Urls, Check, ::testing::ValuesIn(kCases), zelvane::test::case_name);

} // namespace
