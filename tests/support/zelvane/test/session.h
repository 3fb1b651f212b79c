// Sessions of the test driver as the tests start and drive them: a program started in a
// directory, steps that must hold, and an expectation that holds sooner or later.
#pragma once
#include "zelvane/drive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zelvane::test {

// Starts the command (a program and its arguments) in dir, its output caught, not forwarded;
// when it cannot start, the test fails with the driver's reason and the result is null.
std::unique_ptr<drive::Session> start_session(const std::filesystem::path& dir, const std::vector<std::string>& command,
                                              drive::Options options = {});

// Each step in turn; the first that does not hold is named with what the driver saw.
::testing::AssertionResult run_steps(drive::Session& session, const std::vector<std::string>& steps);

// An expectation (pixel, rgb, mode, running, stdout) tried again until it holds or the
// session's step timeout passes: eventually(session, "mode 13") in place of a fixed sleep.
::testing::AssertionResult eventually(drive::Session& session, std::string_view expectation);

// What the zelvane-drive program did with a script: its exit status as a shell reports it (128
// plus the signal that killed it; -1 when it did not start) and what it wrote to standard output
// and error.
struct DriveRun {
    int status = -1;
    std::string output;
};

// Runs the driver program (its path first, then its arguments) as a person would from a shell,
// with nothing on standard input and a machine of its own; its output goes to log and is read
// back from there.
DriveRun run_drive(std::vector<std::string> command, const std::filesystem::path& log);

} // namespace zelvane::test

// A step that must hold; a failed one ends the test with what the driver saw.
#define ASSERT_STEP(session, step)                                                                                     \
    do {                                                                                                               \
        const ::zelvane::drive::StepResult step_result_ = (session).run(step);                                         \
        ASSERT_TRUE(step_result_) << "step \"" << (step) << "\": " << step_result_.message;                            \
    } while (0)
