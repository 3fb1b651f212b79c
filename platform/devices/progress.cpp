// The progress record, our own device beside the sound card: one writer at a time (the launcher,
// then the lesson it waits for, then the player the lesson waits for) and any number of readers
// in the fronts.  A sequence word guards it: odd while a write is under way, so a reader copies
// the record and keeps the copy only when the word was even and unchanged around it.
#include "zelvane/progress.h"
#include "zelvane/machine.h"
#include "machine_shared.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace zelvane {

namespace {

bool writes_disabled() {
    static const bool off = [] {
        const char* value = std::getenv("ZELVANE_PROGRESS");
        return value && std::strcmp(value, "off") == 0;
    }();
    return off;
}

// Runs change on the record of this process's machine as one write, then wakes the fronts.  A
// writer killed in the middle of a write left the word odd: this write mends it.
template <typename Change> void write(Change change) {
    if (writes_disabled()) return;
    Machine* m = machine_if_any();
    if (!m) return;
    ProgressDevice& device = m->hardware.progress;
    std::uint32_t seq = device.seq.load(std::memory_order_relaxed);
    if (seq & 1) ++seq;
    device.seq.store(seq + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    Progress& record = device.record;
    change(record);
    record.changes = seq + 2;
    device.seq.store(seq + 2, std::memory_order_release);
    futex_wake_all(device.seq);
}

void begin_run(Progress& record, Lesson lesson) {
    record.menu = 0;
    record.now = LessonRun{};
    record.now.lesson = lesson;
    record.now.started_ns = steady_now_ns();
    record.test = TestRound{};
    record.playing[0] = '\0';
}

} // namespace

void progress_menu() {
    write([](Progress& r) {
        r.menu = 1;
        r.now = LessonRun{};
        r.test = TestRound{};
        r.playing[0] = '\0';
    });
}

void progress_lesson_started(Lesson lesson) {
    write([lesson](Progress& r) { begin_run(r, lesson); });
}

void progress_lesson_ended() {
    write([](Progress& r) {
        r.now.ended_ns = steady_now_ns();
        r.last_lesson = r.now;
        ++r.lessons_ended;
        r.now = LessonRun{};
        r.playing[0] = '\0';
    });
}

void progress_screen(Lesson lesson, int screen, int screens) {
    write([=](Progress& r) {
        // a lesson run on its own, without the launcher, begins its run with its first screen
        if (r.now.lesson != lesson) begin_run(r, lesson);
        r.now.screen = static_cast<std::uint16_t>(std::clamp(screen, 0, 0xFFFF));
        r.now.screens = static_cast<std::uint16_t>(std::clamp(screens, 0, 0xFFFF));
        r.now.seen = std::max(r.now.seen, r.now.screen);
        r.now.tries = 0;
    });
}

void progress_lesson_finished() {
    write([](Progress& r) { r.now.finished = 1; });
}

void progress_wrong_try() {
    write([](Progress& r) {
        ++r.now.tries;
        ++r.now.wrong;
    });
}

void progress_box_drawn() {
    write([](Progress& r) { r.now.box_drawn = 1; });
}

void progress_thickness_drawn() {
    write([](Progress& r) { r.now.thickness_drawn = 1; });
}

void progress_playing(const char* file) {
    write([file](Progress& r) {
        const std::size_t n = file ? std::min(std::strlen(file), kPlayingNameBytes - 1) : 0;
        if (n) std::memcpy(r.playing, file, n);
        r.playing[n] = '\0';
    });
}

void progress_test_round() {
    write([](Progress& r) {
        if (r.now.lesson != Lesson::Ending) begin_run(r, Lesson::Ending);
        ++r.now.tests;
        r.test = TestRound{};
        r.test.round = r.now.tests;
    });
}

void progress_answer(int question, int chosen) {
    if (question < 1 || question > kTestQuestions || chosen < 0 || chosen > 0xFE) return;
    write([=](Progress& r) {
        std::uint8_t& answer = r.test.answers[static_cast<std::size_t>(question - 1)];
        if (answer == 0) {
            ++r.test.answered;
            if (chosen == 0) ++r.test.right;
        }
        answer = static_cast<std::uint8_t>(chosen + 1);
    });
}

void progress_test_done() {
    write([](Progress& r) {
        r.test.done = 1;
        r.last_test_round = r.test;
        ++r.tests_done;
    });
}

std::optional<Progress> read_progress(Machine& m) {
    ProgressDevice& device = m.hardware.progress;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::uint32_t before = device.seq.load(std::memory_order_acquire);
        if (before & 1) continue;
        Progress copy;
        std::memcpy(&copy, &device.record, sizeof copy);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (device.seq.load(std::memory_order_relaxed) == before) {
            copy.changes = before;
            copy.playing[kPlayingNameBytes - 1] = '\0';
            return copy;
        }
    }
    return std::nullopt;
}

std::uint32_t progress_changes(Machine& m) {
    return m.hardware.progress.seq.load(std::memory_order_acquire);
}

std::uint32_t wait_progress_change(Machine& m, std::uint32_t seen, int timeout_ms) {
    const std::uint32_t now = progress_changes(m);
    if (now != seen) return now;
    futex_wait(m.hardware.progress.seq, seen, timeout_ms);
    return progress_changes(m);
}

} // namespace zelvane
