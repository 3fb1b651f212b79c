// The page's input, one press, release or key per look of a program.
#include "input_queue.h"

#include <algorithm>

namespace zelvane::web {
namespace {

bool newer_or_same(std::uint32_t seen, std::uint32_t seq) {
    return static_cast<std::int32_t>(seen - seq) >= 0;
}

bool gated(const PageMessage& m) {
    return m.kind == PageMessage::Kind::Press || m.kind == PageMessage::Kind::Release ||
           m.kind == PageMessage::Kind::Key;
}

// A program of the session sleeps in its wait for input: a press now counts for that wait.
bool a_program_waits(const Machine& machine) {
    for (const ProgramSlot& slot : machine.session.programs)
        if (slot.pid.load() > 0 && slot.state.load() == ProgramState::WaitingInput) return true;
    return false;
}

} // namespace

void InputQueue::push(const PageMessage& message) {
    if (message.kind == PageMessage::Kind::Move && !waiting_.empty() && waiting_.back().kind == PageMessage::Kind::Move)
        waiting_.back() = message; // only where the pointer ends up matters
    else if (message.kind == PageMessage::Kind::Move || gated(message))
        waiting_.push_back(message);
}

bool InputQueue::may_go(const PageMessage& next, const Machine& machine, Clock::time_point now) const {
    if (!holding_ || now - given_at_ >= kLimit) return true;
    const auto& seen = mouse_ ? machine.session.mouse_seen : machine.session.input_seen;
    if (!newer_or_same(seen.load(), seq_)) return false;
    // A program that has read a click goes on to its next screen and then waits again; a press
    // that came before that wait began would be taken for one from the screen before.
    return next.kind != PageMessage::Kind::Press || a_program_waits(machine);
}

std::optional<InputQueue::Clock::time_point> InputQueue::pump(Machine& machine, Clock::time_point now) {
    while (!waiting_.empty()) {
        // nothing overtakes a press, release or key that no program has read yet
        const PageMessage& next = waiting_.front();
        if (!may_go(next, machine, now)) return std::min(now + kLook, given_at_ + kLimit);
        apply(machine, next);
        if (gated(next)) {
            holding_ = true;
            mouse_ = next.kind != PageMessage::Kind::Key;
            seq_ = machine.session.input_seq.load();
            given_at_ = now;
        }
        waiting_.pop_front();
    }
    return std::nullopt;
}

} // namespace zelvane::web
