// Every data file in turn replaced by garbage, by an empty file and by a truncated copy: each
// program that reads it is driven through its screens and goes on to its ordinary end, with
// its messages, and none of them dies of a signal (nor, in a sanitizer build, of a finding).
#include "questions.h"
#include "run_dir.h"
#include "screens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>
#include "zelvane/test/case_name.h"

namespace {

using namespace courseware_run;

struct Journey {
    std::vector<std::string> command;
    std::vector<std::string> steps;
};

// The demonstration ends on the press of its last wait: no poll reads the release.
std::vector<std::string> last_press(int x, int y) {
    return {"move " + std::to_string(x) + " " + std::to_string(y), "press"};
}

std::vector<std::string> clicks(int n) {
    std::vector<std::string> steps = {"idle"};
    for (int i = 0; i < n; ++i)
        steps.insert(steps.end(), {"click 100 100", "idle 5"});
    return steps;
}

// The journeys, each through every screen that reads its files.
Journey menu() {
    return {{"tutorix"}, {"idle", "mode 12", "key Esc"}};
}
Journey demonstration() {
    std::vector<std::string> steps = clicks(34);
    for (const std::string& s : last_press(100, 100))
        steps.push_back(s);
    return {{"modtour", "-wmz", "-ns"}, steps};
}
Journey demonstration_with_sound() {
    std::vector<std::string> steps = clicks(2);
    steps.push_back("key Esc"); // the farewell splash
    return {{"modtour", "-wmz"}, steps};
}
Journey exercise(bool sound) {
    std::vector<std::string> steps = {"idle"};
    for (int n = 0; n < 7; ++n)
        steps.insert(steps.end(), {"click 320 300", "idle"});
    if (sound) return {{"handson", "-wmz"}, {"idle", "click 320 300", "idle", "key Esc"}};
    steps.insert(steps.end(), {"move 100 250", "idle", "press", "move 200 350", "idle", "release", "idle",
                               "move 200 300", "idle", "press", "move 200 250", "idle", "release", "idle"});
    for (int n = 0; n < 3; ++n)
        steps.insert(steps.end(), {"click 320 300", "idle"});
    steps.insert(steps.end(), {"running animview", "click 300 245"}); // the player's quit button
    return {{"handson", "-wmz", "-ns"}, steps};
}
// The play button, a key to end what plays; a name that will not play leaves the window, which
// the quit button then closes.
Journey player() {
    return {{"animview"}, {"idle", "click 300 160", "sleep 200", "key Esc", "sleep 100"}};
}

// The first lesson: each screen's part clicked, the last screen's click ending it.
Journey editor_tour() {
    std::vector<std::string> steps = {"idle"};
    for (int i = 0; i + 1 < kScreens; ++i) {
        const Part& p = screens[i].part;
        steps.insert(steps.end(),
                     {"click " + std::to_string((p.x + p.mx) / 2) + " " + std::to_string((p.y + p.my) / 2), "idle 5"});
    }
    for (const std::string& s : last_press(100, 420))
        steps.push_back(s);
    return {{"open", "-wmz", "-ns"}, steps};
}
// The test: every question answered wrong, so that each shows its screenshot, then Esc.
Journey quiz() {
    std::vector<std::string> steps = {"idle"};
    for (int q = 0; q < kQuestions; ++q) {
        int order[4];
        answerorder(0, q, order);
        const int wrong = order[0] == 0 ? 1 : 0;
        steps.insert(steps.end(),
                     {"click 155 " + std::to_string(answertop(wrong) + 16), "idle 5", "click 150 450", "idle 5"});
    }
    steps.push_back("key Esc");
    return {{"ending", "-wmz", "-ns"}, steps};
}
// The opening, played through at the driver's speed.
Journey opening() {
    return {{"play"}, {}};
}

// Which journeys read each data file.
const std::map<std::string, std::vector<Journey>>& readers() {
    static const std::map<std::string, std::vector<Journey>> table = [] {
        std::map<std::string, std::vector<Journey>> t;
        t["hzk16"] = {menu(), demonstration(), exercise(false), player(), editor_tour(), quiz(), opening()};
        for (const char* name : {"cover.dat", "ch.dat"})
            t[name] = {menu()};
        for (const char* name : {"xm.dat", "kyrl.dat", "water.dat"})
            t[name] = {demonstration_with_sound()};
        t["at.dat"] = {exercise(true)};
        for (const char* name : {"top.dat", "tu2.dat", "33dd.dat"})
            t[name] = {exercise(false)};
        t["exit.tdn"] = {demonstration(), exercise(false), editor_tour(), quiz()};
        t["3d.FLI"] = {player()};
        for (const char* name : {"rabit.dat", "1.dat", "2.dat", "3.dat", "5.dat", "7.dat", "8.dat", "9.dat"})
            t[name] = {demonstration()};
        for (int n = 1; n <= 28; ++n)
            t["a" + std::to_string(n) + ".dat"] = {demonstration()};
        for (const Question& q : questions)
            t[q.picture].push_back(quiz());
        for (int n = 1; n <= 9; ++n)
            t["o" + std::to_string(n) + ".dat"] = {editor_tour()};
        t["play.dat"] = {opening()};
        return t;
    }();
    return table;
}

bool executable(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IXUSR);
}

std::vector<std::string> data_files() {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(ZELVANE_RUN_DIR))
        if (entry.is_regular_file() && !executable(entry.path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

enum class Damage { Garbage, Empty, Truncated };

std::string damaged(const std::string& original, Damage damage) {
    switch (damage) {
    case Damage::Empty:
        return {};
    case Damage::Truncated:
        return original.substr(0, original.size() / 2);
    case Damage::Garbage:
        break;
    }
    std::string bytes(std::max<std::size_t>(original.size(), 64), '\0');
    std::uint32_t state = 0x2545F491u;
    for (char& c : bytes) {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    return bytes;
}

struct Case {
    std::string file;
    Damage damage;
};

class DamagedData : public ::testing::TestWithParam<Case> {
  protected:
    // A sanitizer's finding ends the program with a signal, so that it cannot pass for a refusal.
    ScopedEnv asan{"ASAN_OPTIONS", "abort_on_error=1:detect_leaks=0"};
    ScopedEnv ubsan{"UBSAN_OPTIONS", "halt_on_error=1:abort_on_error=1:print_stacktrace=1"};
};

TEST_P(DamagedData, ProgramsReadingItGoOnAndNeverCrash) {
    const Case& c = GetParam();
    const auto found = readers().find(c.file);
    ASSERT_NE(found, readers().end()) << c.file << " has no journey that reads it";
    const fs::path dir = make_run_dir();
    write_file(dir / c.file, damaged(read_file(fs::path(ZELVANE_RUN_DIR) / c.file), c.damage));

    for (const Journey& journey : found->second) {
        SCOPED_TRACE(journey.command.front());
        auto session = start(dir, journey.command);
        ASSERT_TRUE(session);
        EXPECT_TRUE(run(*session, journey.steps));
        if (!session->exit_status() && journey.command.front() == "animview") {
            EXPECT_TRUE(run(*session, {"idle", "click 300 245"})); // the window stayed: quit
        }
        const zelvane::drive::StepResult ended = session->exit(std::nullopt);
        ASSERT_TRUE(ended) << ended.message;
        EXPECT_EQ(session->exit_status(), 0) << "output: " << session->output();
    }
}

std::vector<Case> cases() {
    std::vector<Case> all;
    for (const std::string& file : data_files())
        for (Damage d : {Damage::Garbage, Damage::Empty, Damage::Truncated})
            all.push_back({file, d});
    return all;
}

std::string case_name(const ::testing::TestParamInfo<Case>& info) {
    const char* damage[] = {"Garbage", "Empty", "Truncated"};
    return zelvane::test::identifier(info.param.file) + "_" + damage[static_cast<int>(info.param.damage)];
}

INSTANTIATE_TEST_SUITE_P(EveryFile, DamagedData, ::testing::ValuesIn(cases()), case_name);

} // namespace
