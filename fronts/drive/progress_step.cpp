// The progress record as the driver sees it: printed in words, expected by its first words, and
// waited on through its change counter.
#include "zelvane/drive.h"
#include "zelvane/progress.h"

#include <chrono>
#include <cstdio>

namespace zelvane::drive {

StepResult Session::print_progress() {
    const std::optional<Progress> progress = read_progress(machine());
    std::printf("progress: %s\n", progress ? describe(*progress).c_str() : "(being written)");
    std::fflush(stdout);
    return StepResult::held();
}

StepResult Session::expect_progress(std::string_view text) {
    const std::optional<Progress> progress = read_progress(machine());
    if (progress && progress_matches(*progress, text)) return StepResult::held();
    return StepResult::failed("progress: the record says \"" +
                              (progress ? describe(*progress) : std::string("(being written)")) + "\"");
}

StepResult Session::wait_progress(std::string_view text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.timeout_ms);
    for (;;) {
        const std::uint32_t seen = progress_changes(machine());
        StepResult result = expect_progress(text);
        if (result.outcome != Outcome::Failed) return result;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return StepResult::error("wait progress " + std::string(text) + ": still " + result.message + " after " +
                                     std::to_string(options_.timeout_ms) + " ms");
        // the programs' output is read meanwhile, as every waiting step does
        if (progress_changes(machine()) == seen) pump_output(1);
        wait_progress_change(machine(), seen, static_cast<int>(std::min<long long>(left, 20)));
    }
}

} // namespace zelvane::drive
