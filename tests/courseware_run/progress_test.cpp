// The progress record along each lesson's whole road, started from the menu as a learner starts
// it: after each step the record says where the learner is, and when the lesson returns the
// record keeps what it came to.  Each road runs twice, with the record and without it
// (ZELVANE_PROGRESS=off), and every screen on the way and every music call is the same; the sound
// recorded while a song plays over the record's writes is the same sample for sample.
#include "questions.h"
#include "run_dir.h"
#include "screens.h"
#include "zelvane/progress.h"
#include "zelvane/screen.h"
#include "zelvane/test/case_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace courseware_run;
using zelvane::Lesson;

// One step of a road: drive() runs the steps, adds its own waits after them, and in the run with
// the record waits until the record reads exactly as given here.
struct Stage {
    std::vector<std::string> steps;
    std::string progress; // the record in words once the steps are done
    bool still = true;    // false while the animation plays: the screen never settles
};

// What the record keeps once the road is over.
struct Kept {
    // The default suits a road from the menu that runs one lesson. A road expecting 0 has only its
    // two counts compared, since check_kept() stops there.
    std::uint32_t lessons_ended = 1;
    Lesson lesson = Lesson::NoLesson;
    int seen = 0, screens = 0;
    bool finished = false;
    int wrong = 0, tests = 0;
    std::uint32_t tests_done = 0;
    int score = 0;
    std::string answers; // the last round's, a digit a question
};

struct RoadCase {
    const char* name;
    std::vector<std::string> command;
    std::vector<Stage> stages;
    Kept kept;
    // GoogleTest finds this by the argument's type and prints the road's name instead of the
    // object's raw bytes.
    friend void PrintTo(const RoadCase& c, std::ostream* os) { *os << c.name; }
};

std::string click(int x, int y) {
    return "click " + std::to_string(x) + " " + std::to_string(y);
}
std::string click_menu(MenuPoint p) {
    return click(p.x, p.y);
}

RoadCase demonstration() {
    RoadCase c{"DemonstrationToItsEnd", {"tutorix"}, {{{"idle"}, "menu"}}, {}};
    c.stages.push_back({{click_menu(kModtour)}, "modtour 1/35"});
    // Entering shows screen 1, so 34 clicks reach 35/35, and one more click after the loop returns
    // to the menu.
    for (int n = 2; n <= 35; ++n)
        c.stages.push_back({{"click 320 300"}, "modtour " + std::to_string(n) + "/35"});
    c.stages.push_back({{"click 320 300"}, "menu"});
    c.kept = {.lesson = Lesson::Modtour, .seen = 35, .screens = 35, .finished = true, .answers = {}};
    return c;
}

RoadCase demonstration_left() {
    RoadCase c{"DemonstrationLeftAtItsThirdScreen", {"tutorix"}, {{{"idle"}, "menu"}}, {}};
    c.stages.push_back({{click_menu(kModtour)}, "modtour 1/35"});
    // Two clicks share a stage, so only the third screen is waited for. Leaving there by Esc keeps
    // seen at 3 of 35 and finished false.
    c.stages.push_back({{"click 320 300", "click 320 300"}, "modtour 3/35"});
    c.stages.push_back({{"key Esc"}, "menu"});
    c.kept = {.lesson = Lesson::Modtour, .seen = 3, .screens = 35, .answers = {}};
    return c;
}

RoadCase exercise() {
    RoadCase c{"ExerciseWithTheBoxTheThicknessAndThePlayer", {"tutorix"}, {{{"idle"}, "menu"}}, {}};
    c.stages.push_back({{click_menu(kHandson)}, "handson 1/12"});
    for (int n = 2; n <= 7; ++n)
        c.stages.push_back({{"click 320 300"}, "handson " + std::to_string(n) + "/12"});
    // The seventh click and the drag that draws the box form one stage. It may end on the bare
    // release because drive() appends the wait for the record and an idle.
    c.stages.push_back({{"click 320 300", "idle", "move 100 250", "idle", "press", "move 200 350", "idle", "release"},
                        "handson 8/12 box"});
    // The expected count goes from 8 to 10 inside this stage, so 9/12 is never waited for by
    // itself.
    c.stages.push_back(
        {{"idle", "move 200 300", "idle", "press", "move 200 250", "idle", "release"}, "handson 10/12 box thickness"});
    c.stages.push_back({{"click 320 300"}, "handson 11/12 box thickness"});
    c.stages.push_back({{"click 320 300"}, "handson 12/12 box thickness"});
    // The lesson already counts as finished when the player starts, before the way back to the
    // menu. Waiting for animview keeps the next stage's click from going to the lesson in either
    // run.
    c.stages.push_back({{"click 320 300", "wait running animview"}, "handson 12/12 box thickness finished"});
    c.stages.push_back({{"idle", "click 300 160"}, "handson 12/12 box thickness playing 3d.FLI finished", false});
    // The stage before waits for mode 13 only in the run without the record, so the wait is
    // repeated here to make Esc arrive during playback in both.
    c.stages.push_back({{"wait mode 13", "key Esc"}, "menu"});
    c.kept = {.lesson = Lesson::Handson, .seen = 12, .screens = 12, .finished = true, .answers = {}};
    return c;
}

// Aims at the middle of the rectangle the screen asks for, so corners 100 and 200 give 150. A
// screen whose part.mx is 0 has no rectangle to aim at and gets a fixed point, the same one that
// counts as a wrong try on the first screen.
std::string part_click(const Screen& s) {
    if (s.part.mx == 0) return click(100, 420);
    return click((s.part.x + s.part.mx) / 2, (s.part.y + s.part.my) / 2);
}

RoadCase editor_tour() {
    RoadCase c{"EditorTourWithAWrongTry", {"tutorix"}, {{{"idle"}, "menu"}}, {}};
    c.stages.push_back({{click_menu(kOpen)}, "open 1/14"});
    c.stages.push_back({{click(100, 420)}, "open 1/14 wrong 1"}); // off the TOP view
    // Clicking screen i leads to number i + 2, so i = 0 expects 2/14. The last screen stays out of
    // the loop because its click returns to the menu. The 14 is written out in the words and must
    // agree with kScreens. The words no longer show the wrong try after the first screen, but the
    // kept run still counts it.
    for (int i = 0; i + 1 < kScreens; ++i)
        c.stages.push_back({{part_click(screens[i])}, "open " + std::to_string(i + 2) + "/14"});
    c.stages.push_back({{part_click(screens[kScreens - 1])}, "menu"});
    c.kept = {.lesson = Lesson::Open, .seen = 14, .screens = 14, .finished = true, .wrong = 1, .answers = {}};
    return c;
}

// Finds the slot to click from the order in which the answers are shown, where the value 0 marks
// the right answer. With the order 2, 0, 1, 3 a right click goes to slot 1 and a wrong one to slot
// 0.
std::string answer_click(int round, int q, bool right) {
    int order[4];
    answerorder(round, q, order);
    int slot = 0;
    while (slot < 4 && (order[slot] == 0) != right)
        ++slot;
    return click((kAnswerX + kAnswerMX) / 2, answertop(slot) + 16);
}

// Scans as answer_click() does for a wrong click, so it names the very answer that click picks.
// The two must keep choosing the same slot, or the expected answers in test() no longer fit.
int wrong_answer(int round, int q) {
    int order[4];
    answerorder(round, q, order);
    for (int slot = 0; slot < 4; ++slot)
        if (order[slot] != 0) return order[slot];
    return 0;
}

RoadCase test() {
    RoadCase c{"TestWithOneWrongAnswerThenASecondRound", {"tutorix"}, {{{"idle"}, "menu"}}, {}};
    c.stages.push_back({{click_menu(kEnding)}, "ending 1/10 round 1"});
    c.stages.push_back({{answer_click(0, 0, false)}, "ending 1/10 round 1 right 0 wrong 1"});
    // Question 1 was answered wrong, so moving on to index q shows q - 1 right, and answering it
    // makes that q. At q = 9 this gives 8 and then 9 right, hence the score 9/10.
    for (int q = 1; q < kQuestions; ++q) {
        c.stages.push_back(
            {{"click 150 450"},
             "ending " + std::to_string(q + 1) + "/10 round 1 right " + std::to_string(q - 1) + " wrong 1"});
        c.stages.push_back({{answer_click(0, q, true)},
                            "ending " + std::to_string(q + 1) + "/10 round 1 right " + std::to_string(q) + " wrong 1"});
    }
    c.stages.push_back({{"click 150 450"}, "ending 10/10 round 1 score 9/10 finished"});
    // This click on the score screen falls where the first answer slot lies, yet it only opens
    // round 2: the expected words hold no right or wrong count.
    c.stages.push_back({{click((kAnswerX + kAnswerMX) / 2, answertop(0) + 16)}, "ending 1/10 round 2 finished"});
    c.stages.push_back({{answer_click(1, 0, true)}, "ending 1/10 round 2 right 1 wrong 0 finished"});
    c.stages.push_back({{"key Esc"}, "menu"});
    // Two rounds were begun but only the first was completed, so score and answers come from round
    // 1. Each digit is the chosen answer's index plus one: a right answer gives 1, and a wrong
    // answer with index 2 would make the string 3111111111.
    c.kept = {.lesson = Lesson::Ending,
              .seen = 10,
              .screens = 10,
              .finished = true,
              .tests = 2,
              .tests_done = 1,
              .score = 9,
              .answers = std::to_string(wrong_answer(0, 0) + 1) + "111111111"};
    return c;
}

// Started without the launcher and checked while the round is still open, so the record must show
// neither a lesson ended nor a test done.
RoadCase test_on_its_own() {
    RoadCase c{"TestRunOnItsOwn", {"ending", "-wmz"}, {{{"idle"}, "ending 1/10 round 1"}}, {}};
    c.stages.push_back({{answer_click(0, 0, true)}, "ending 1/10 round 1 right 1 wrong 0"});
    c.kept = {.lessons_ended = 0, .answers = {}};
    return c;
}

RoadCase player_on_its_own() {
    RoadCase c{"PlayerRunOnItsOwn", {"animview"}, {{{"idle"}, "none"}}, {}};
    c.stages.push_back({{"click 300 160"}, "playing 3d.FLI", false});
    c.kept = {.lessons_ended = 0, .answers = {}};
    return c;
}

// What one run of a road saw: the screen after every stage and the music calls.
struct Seen {
    // Only still stages add an entry, so a position here can be lower than the stage's place in
    // the road.
    std::vector<std::vector<std::uint8_t>> screens;
    std::string music;
};

class ProgressRoad : public ::testing::TestWithParam<RoadCase> {
  protected:
    // Runs the road; with the record it checks it stage by stage and at the end.
    Seen drive(bool record) {
        // Both runs of a test get the same directory, and make_run_dir() empties it first.
        // Whatever is to be compared must therefore be read into seen before the next call.
        const fs::path dir = make_run_dir();
        // The variables must be set before the session starts, since its programs inherit them.
        // Declared before the session, they are also put back only after it is gone.
        ScopedEnv log("ZELVANE_MUSIC_LOG", (dir / "music.log").string());
        ScopedEnv off("ZELVANE_PROGRESS", record ? "on" : "off");
        auto session = start(dir, GetParam().command);
        Seen seen;
        if (!session) return seen;
        for (const Stage& stage : GetParam().stages) {
            std::vector<std::string> steps = stage.steps;
            if (record) steps.push_back("wait progress " + stage.progress);
            // Without the record there are no words to wait for, so other signs show that the
            // stage was reached: the launcher running for the menu, mode 13 for the animation.
            if (!record && stage.progress == "menu") steps.push_back("wait running tutorix");
            if (!record && !stage.still) steps.push_back("wait mode 13");
            if (stage.still) steps.push_back("idle");
            EXPECT_TRUE(run(*session, steps)) << (record ? "with" : "without") << " the record";
            if (stage.still) seen.screens.push_back(zelvane::render_screen(session->machine().hardware.video));
            // A failed expectation does not stop the function by itself, and later clicks would
            // land on the wrong screen.
            if (::testing::Test::HasFailure()) return seen;
        }
        if (record) check_kept(*session);
        if (!record) {
            EXPECT_EQ(session->machine().hardware.progress.seq.load(), 0u) << "written though off";
        }
        // The log is read only after the shutdown, so that music calls made while the programs end
        // are in it too.
        session->shutdown();
        seen.music = read_file(dir / "music.log");
        return seen;
    }

    void check_kept(zelvane::drive::Session& session) {
        const Kept& want = GetParam().kept;
        const auto p = zelvane::read_progress(session.machine());
        ASSERT_TRUE(p);
        EXPECT_EQ(p->lessons_ended, want.lessons_ended);
        EXPECT_EQ(p->tests_done, want.tests_done);
        if (want.lessons_ended == 0) return;
        const zelvane::LessonRun& run = p->last_lesson;
        EXPECT_EQ(run.lesson, want.lesson);
        EXPECT_EQ(run.seen, want.seen);
        EXPECT_EQ(run.screens, want.screens);
        EXPECT_EQ(run.finished != 0, want.finished);
        EXPECT_EQ(run.wrong, want.wrong);
        EXPECT_EQ(run.tests, want.tests);
        // The times differ from run to run, so only their order and a start above zero can be
        // checked.
        EXPECT_GT(run.ended_ns, run.started_ns);
        EXPECT_GT(run.started_ns, 0);
        if (want.tests_done == 0) return;
        std::string answers;
        for (std::uint8_t a : p->last_test_round.answers)
            answers += static_cast<char>('0' + a);
        EXPECT_EQ(answers, want.answers);
        EXPECT_EQ(p->last_test_round.right, want.score);
        // Still 1 on the road that goes on into a second round: what is kept is the last completed
        // round, not the one left open.
        EXPECT_EQ(p->last_test_round.round, 1);
    }
};

TEST_P(ProgressRoad, SaysWhereTheLearnerIsAndChangesNothingSeenOrHeard) {
    const Seen with = drive(true);
    if (HasFailure()) return;
    const Seen without = drive(false);
    if (HasFailure()) return;
    ASSERT_EQ(with.screens.size(), without.screens.size());
    // The screens are compared inside EXPECT_TRUE so that a difference prints the message and not
    // two whole screens of bytes.
    for (std::size_t i = 0; i < with.screens.size(); ++i)
        EXPECT_TRUE(with.screens[i] == without.screens[i]) << "the screen after stage " << i + 1 << " differs";
    EXPECT_EQ(with.music, without.music);
    // Two empty logs would also be equal, so roads from the menu must show that a song was really
    // played.
    if (GetParam().command[0] == "tutorix") {
        EXPECT_NE(with.music.find("playsong"), std::string::npos) << "no music";
    }
}

INSTANTIATE_TEST_SUITE_P(Lessons, ProgressRoad,
                         ::testing::Values(demonstration(), demonstration_left(), exercise(), editor_tour(), test(),
                                           test_on_its_own(), player_on_its_own()),
                         zelvane::test::case_name);

// What the card played, as recorded: the samples from the first that sounds, for a span.
std::vector<char> heard(const fs::path& wav, std::size_t bytes) {
    const std::string file = read_file(wav);
    // The samples begin 8 bytes after the start of the word data: four for the chunk's name and
    // four for its size.
    const std::size_t data = file.find("data");
    if (data == std::string::npos || data + 8 > file.size()) return {};
    std::size_t first = data + 8;
    while (first + 1 < file.size() && file[first] == 0 && file[first + 1] == 0)
        first += 2;
    // The scan goes in steps of 2 bytes but a stereo frame has 4. If sound begins 10 bytes in, on
    // the second channel, this steps back 2 to byte 8.
    first -= (first - data - 8) % 4; // from the start of a stereo frame
    const std::size_t end = std::min(file.size(), first + bytes);
    return {file.begin() + static_cast<long>(first), file.begin() + static_cast<long>(end)};
}

struct HeardCase {
    const char* name;
    std::vector<std::string> command;
    const char* progress;            // written while the song plays
    std::vector<std::string> before; // the steps that get there
};

class ProgressHeard : public ::testing::TestWithParam<HeardCase> {
  protected:
    std::vector<char> record(bool with_record) {
        const fs::path dir = make_run_dir();
        ScopedEnv off("ZELVANE_PROGRESS", with_record ? "on" : "off");
        zelvane::drive::Options options;
        options.time_scale = 1;
        options.audio_path = (dir / "session.wav").string();
        auto session = zelvane::test::start_session(dir, GetParam().command, options);
        if (!session) return {};
        std::vector<std::string> steps = GetParam().before;
        steps.push_back(with_record ? std::string("wait progress ") + GetParam().progress : "idle");
        steps.push_back("sleep 2500");
        EXPECT_TRUE(run(*session, steps));
        session->shutdown();
        // Two bytes a sample, two channels, kChipRate frames a second, for two seconds. A shorter
        // recording gives fewer bytes.
        return heard(options.audio_path, 2 * 2 * std::size_t(zelvane::kChipRate) * 2); // two seconds
    }
};

TEST_P(ProgressHeard, TheSongIsTheSameSampleForSampleWithAndWithoutTheRecord) {
    const std::vector<char> with = record(true);
    const std::vector<char> without = record(false);
    // Two empty recordings would match as well, so a missing file or a silent run has to fail here
    // first.
    ASSERT_GT(with.size(), 100000u) << "too little was heard";
    ASSERT_EQ(with.size(), without.size());
    EXPECT_TRUE(with == without) << "the recordings differ";
}

INSTANTIATE_TEST_SUITE_P(Songs, ProgressHeard,
                         ::testing::Values(HeardCase{"MenuSong", {"tutorix"}, "menu", {"key Space"}},
                                           HeardCase{"DemonstrationSong", {"modtour", "-wmz"}, "modtour 1/35", {}}),
                         zelvane::test::case_name);

} // namespace
