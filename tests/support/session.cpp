#include "zelvane/test/session.h"

namespace zelvane::test {

std::unique_ptr<drive::Session> start_session(const std::filesystem::path& dir, const std::vector<std::string>& command,
                                              drive::Options options) {
    options.dir = dir.string();
    options.forward_output = false;
    std::string error;
    auto session = drive::Session::start(options, command, &error);
    EXPECT_TRUE(session) << error;
    return session;
}

::testing::AssertionResult run_steps(drive::Session& session, const std::vector<std::string>& steps) {
    for (const std::string& step : steps)
        if (const drive::StepResult r = session.run(step); !r)
            return ::testing::AssertionFailure() << "step \"" << step << "\": " << r.message;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult eventually(drive::Session& session, std::string_view expectation) {
    return run_steps(session, {"wait " + std::string(expectation)});
}

} // namespace zelvane::test
