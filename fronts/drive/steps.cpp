// A driven session's steps carried out: each read step goes to the call it names, and a "wait"
// tries its expectation again until it holds or the step's time is up.
#include "zelvane/drive.h"

#include <chrono>

namespace zelvane::drive {

StepResult Session::run(std::string_view line) {
    std::string error;
    const std::optional<Step> step = parse_step(line, &error);
    if (!step) return StepResult::error(error);
    return perform(*step);
}

StepResult Session::perform(const Step& step) {
    if (step.wait) {
        // for what a program shows once it gets there, however loaded the machine
        if (step.kind == StepKind::Progress) return wait_progress(step.text);
        Step once = step;
        once.wait = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.timeout_ms);
        for (;;) {
            StepResult result = perform(once);
            if (result.outcome != Outcome::Failed) return result;
            if (std::chrono::steady_clock::now() >= deadline)
                return StepResult::error("wait " + step_text(once) + ": still " + result.message + " after " +
                                         std::to_string(options_.timeout_ms) + " ms");
            sleep(10);
        }
    }
    switch (step.kind) {
    case StepKind::Move:
        return move(step.x, step.y);
    case StepKind::Click:
        return click(step.x, step.y, step.button);
    case StepKind::Tap:
        return tap(step.x, step.y, step.button);
    case StepKind::Press:
        return press(step.button);
    case StepKind::Release:
        return release(step.button);
    case StepKind::Key:
        return key(step.key);
    case StepKind::Type:
        return type(step.text);
    case StepKind::Idle:
        return idle(step.value);
    case StepKind::Sleep:
        return sleep(step.value);
    case StepKind::Snapshot:
        return snapshot(step.text);
    case StepKind::Pixel:
        return expect_pixel(step.x, step.y, step.value);
    case StepKind::Rgb:
        return expect_rgb(step.x, step.y, step.colour);
    case StepKind::Mode:
        return expect_mode(step.value);
    case StepKind::Running:
        return expect_running(step.text);
    case StepKind::Stdout:
        return expect_stdout(step.text);
    case StepKind::Progress:
        return step.text.empty() ? print_progress() : expect_progress(step.text);
    case StepKind::Exit:
        return exit(step.status);
    }
    return StepResult::error("unknown step \"" + step_text(step) + "\"");
}

} // namespace zelvane::drive
