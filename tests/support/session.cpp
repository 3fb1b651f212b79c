#include "zelvane/test/session.h"

#include "zelvane/host.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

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

DriveRun run_drive(std::vector<std::string> command, const std::filesystem::path& log) {
    // the driver makes a machine of its own, never the one this test process may have
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "ZELVANE_MACHINE_FD=", 19) != 0) env.emplace_back(*e);
    std::vector<char*> envp = host::argv_of(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const std::string program = command.front();
    const host::Started driver = host::spawn(program, std::move(command), envp.data(), &actions);
    posix_spawn_file_actions_destroy(&actions);
    DriveRun run;
    if (!driver) {
        run.output = program + ": cannot start: " + std::strerror(driver.error);
        return run;
    }
    int status = 0;
    while (waitpid(driver.pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.status = host::exit_code(status);
    std::ostringstream text;
    text << std::ifstream(log).rdbuf();
    run.output = text.str();
    return run;
}

} // namespace zelvane::test
