// "ending" end to end: refused without the token, silent with -ns, the ten questions answered
// all right, all wrong and mixed with what each answer brings (the meanings beside the answers,
// the buttons' colours, the words under them, the demonstration's screenshot once answered, a
// word for a click beside the answers or with the right button), the score and its word, the new
// order of a second try, and leaving by Esc or the exit button at each kind of wait.
#include "outside_run.h"
#include "pictures.h"
#include "questions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

using lesson::Font;
using lesson::RunDir;
using zelvane::drive::Session;

namespace {

constexpr int kFace = 7, kGreen = 10, kRed = 4;
const char kRight[] = "\xB4\xF0\xB6\xD4\xC1\xCB\xA3\xA1"; // 答对了！
const char kWrong[] = "\xB4\xF0\xB4\xED\xC1\xCB\xA3\xAC\xBF\xB4\xBF\xB4\xD3\xD2\xB1\xDF\xB5\xC4\xCD\xBC\xA1\xA3";
const char kScored[] = "\xB9\xB2\xA3\xB1\xA3\xB0\xCC\xE2\xA3\xAC\xC4\xE3\xB4\xF0\xB6\xD4\xC1\xCB"; // 共１０题，你答对了
const char kQuestionsEnd[] = "\xCC\xE2\xA1\xA3";                                                   // 题。
const char kPickAnswer[] = "\xC7\xEB\xB5\xE3\xBB\xF7\xD2\xBB\xB8\xF6\xB4\xF0\xB0\xB8\xA1\xA3"; // 请点击一个答案。
const char kLeftButton[] =
    "\xC7\xEB\xD3\xC3\xCA\xF3\xB1\xEA\xD7\xF3\xBC\xFC\xB5\xE3\xBB\xF7\xA1\xA3"; // 请用鼠标左键点击。
const char kPickAgain[] =
    "\xC7\xEB\xB5\xE3\xBB\xF7\xA1\xB0\xD4\xD9\xD7\xF6\xD2\xBB\xB4\xCE\xA1\xB1\xA1\xA3"; // 请点击“再做一次”。

// The slot of a question's answer in a round (the answer's index in its row).
int slot_of(int round, int q, int answer) {
    int order[4];
    answerorder(round, q, order);
    for (int slot = 0; slot < 4; ++slot)
        if (order[slot] == answer) return slot;
    return -1;
}

std::string click_slot(int slot) {
    return "click " + std::to_string((kAnswerX + kAnswerMX) / 2) + " " + std::to_string(answertop(slot) + 16);
}

int face_of(const Session& s, int slot) {
    return lesson::pixel(s, kAnswerX + 6, answertop(slot) + 4);
}

testing::AssertionResult shows_text(const Session& s, const Font& font, int y, const std::string& text, int ink) {
    return lesson::shows_texts(s, font, {40, y, 40 + 17 * 14 - 1, y + 15}, {{40, y, text}}, ink, kFace);
}

// The picture window shows exactly the screenshot (a BMP lands one row below its position).
testing::AssertionResult shows_picture(const Session& s, const std::string& name) {
    const auto& canvas = outside::picture(name).canvas;
    return outside::shows_picture_part(s, name, {0, 0, canvas.width() - 1, canvas.height() - 1}, 304, 173);
}

// Before an answer the picture window is left out: its place, right of the meanings and above
// the exit button, shows the panel's face.
bool window_left_out(const Session& s) {
    for (int y = 150; y <= 375; y += 5)
        for (int x = 350; x <= 559; x += 5)
            if (lesson::pixel(s, x, y) != kFace) return false;
    return true;
}

// Each English answer's meaning beside its button, in blue; nothing beside a Chinese one.
testing::AssertionResult shows_meanings(const Session& s, const Font& font, int round, int q) {
    int order[4];
    answerorder(round, q, order);
    for (int slot = 0; slot < 4; ++slot) {
        const int top = answertop(slot);
        std::vector<lesson::Text> texts;
        if (const char* meaning = questions[q].meanings[order[slot]]) texts.push_back({kMeaningX, top + 8, meaning});
        auto shown = lesson::shows_texts(s, font, {kAnswerMX + 3, top, 349, top + kAnswerHeight}, texts, 1, kFace);
        if (!shown) return shown << " (slot " << slot << ")";
    }
    return testing::AssertionSuccess();
}

// The word under the go-on line, or nothing there.
testing::AssertionResult shows_hint(const Session& s, const Font& font, const char* hint) {
    std::vector<lesson::Text> texts;
    if (hint) texts.push_back({40, 425, hint});
    return lesson::shows_texts(s, font, {32, 423, 295, 443}, texts, kRed, kFace);
}

// Answers the ten questions of a round, right where `right` says so, checking what each answer
// brings; the score follows.
void answer_round(Session& s, const Font& font, int round, const std::vector<bool>& right) {
    for (int q = 0; q < kQuestions; ++q) {
        SCOPED_TRACE("question " + std::to_string(q + 1));
        HOLD(s, "idle");
        EXPECT_TRUE(shows_text(s, font, 85, questions[q].lines[0], 4));
        EXPECT_TRUE(window_left_out(s));
        EXPECT_TRUE(shows_meanings(s, font, round, q));
        const int good = slot_of(round, q, 0), bad = slot_of(round, q, 1 + q % 3);
        for (int slot = 0; slot < 4; ++slot)
            EXPECT_EQ(face_of(s, slot), kFace);
        HOLD(s, "click 150 160"); // beside the answers: a word, nothing answered
        HOLD(s, "idle");
        EXPECT_EQ(face_of(s, good), kFace);
        EXPECT_TRUE(shows_hint(s, font, kPickAnswer));
        if (q == 0) {
            HOLD(s, click_slot(good) + " right"); // the right button answers nothing either
            HOLD(s, "idle");
            EXPECT_EQ(face_of(s, good), kFace);
            EXPECT_TRUE(shows_hint(s, font, kLeftButton));
        }
        HOLD(s, click_slot(right[static_cast<std::size_t>(q)] ? good : bad));
        HOLD(s, "idle");
        EXPECT_EQ(face_of(s, good), kGreen);
        EXPECT_TRUE(shows_hint(s, font, nullptr));
        if (right[static_cast<std::size_t>(q)]) {
            EXPECT_TRUE(shows_text(s, font, 365, kRight, 2));
        } else {
            EXPECT_EQ(face_of(s, bad), kRed);
            EXPECT_TRUE(shows_text(s, font, 365, kWrong, kRed));
        }
        // right or wrong, the screenshot that teaches it
        EXPECT_TRUE(shows_picture(s, questions[q].picture));
        if (q == 0) {
            HOLD(s, "click 150 450 right"); // the right button does not go on
            HOLD(s, "idle");
            EXPECT_TRUE(shows_hint(s, font, kLeftButton));
            EXPECT_TRUE(shows_picture(s, questions[q].picture));
        }
        HOLD(s, "click 150 450"); // anywhere goes on
    }
    HOLD(s, "idle");
}

testing::AssertionResult shows_score(const Session& s, const Font& font, int score) {
    return shows_text(s, font, 85, kScored + outside::fullwidth(score) + kQuestionsEnd, 4);
}

struct RoundCase {
    const char* name;
    std::vector<bool> right;
    int score;
    const char* word;
    friend std::ostream& operator<<(std::ostream& os, const RoundCase& c) { return os << c.name; }
};

class EndingRound : public testing::TestWithParam<RoundCase> {};

TEST_P(EndingRound, ScoresTheAnswersAndSaysAWordForTheScore) {
    const RoundCase& c = GetParam();
    RunDir run;
    auto s = outside::start(run, "ending", {"-wmz"});
    ASSERT_TRUE(s);
    const Font font(run.read("hzk16"));
    answer_round(*s, font, 0, c.right);
    HOLD(*s, "snapshot " + (outside::shots_dir() / (std::string("ending-score-") + c.name + ".png")).string());
    EXPECT_TRUE(shows_score(*s, font, c.score));
    EXPECT_TRUE(shows_text(*s, font, 110, c.word, 4));
    EXPECT_TRUE(shows_picture(*s, "a28.dat"));
    // a click for every right answer, nothing for a wrong one
    const std::vector<std::string> log = run.log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "s kyrl.dat face=raised"), c.score);
    HOLD(*s, "move 570 410");
    HOLD(*s, "press"); // the press ends the lesson: no release reaches it
    HOLD(*s, "exit 0");
}

std::vector<bool> alternate() {
    std::vector<bool> v;
    for (int q = 0; q < kQuestions; ++q)
        v.push_back(q % 2 == 0);
    return v;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndingRound,
    testing::Values(
        RoundCase{"AllRight", std::vector<bool>(kQuestions, true), 10,
                  "\xC8\xAB\xB2\xBF\xB4\xF0\xB6\xD4\xA3\xAC\xD5\xE6\xC1\xCB\xB2\xBB\xC6\xF0\xA3\xA1"},
        RoundCase{"AllWrong", std::vector<bool>(kQuestions, false), 0,
                  "\xB1\xF0\xBB\xD2\xD0\xC4\xA3\xAC\xD4\xD9\xD1\xA7\xD2\xBB\xB1\xE9\xCA\xBE\xB7\xB6\xB0\xC9\xA1\xA3"},
        RoundCase{"EveryOtherRight", alternate(), 5,
                  "\xB2\xBB\xB4\xED\xA3\xAC\xD4\xD9\xBF\xB4\xBF\xB4\xCA\xBE\xB7\xB6\xBB\xE1\xB8\xFC\xBA\xC3\xA1\xA3"},
        RoundCase{"OneWrong",
                  [] {
                      std::vector<bool> v(kQuestions, true);
                      v[6] = false;
                      return v;
                  }(),
                  9, "\xBA\xDC\xBA\xC3\xA3\xAC\xC4\xE3\xD1\xA7\xB5\xC3\xBA\xDC\xC8\xCF\xD5\xE6\xA1\xA3"}),
    testing::PrintToStringParamName());

// What the run directory holds: each entry's name, size and time of last change.
std::vector<std::string> listing(const std::filesystem::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::error_code ec;
        const auto size = e.is_regular_file(ec) ? e.file_size(ec) : 0;
        out.push_back(e.path().filename().string() + " " + std::to_string(size) + " " +
                      std::to_string(std::filesystem::last_write_time(e.path(), ec).time_since_epoch().count()));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The try-again button starts the ten questions again, their answers in the second round's order,
// and the score counts the new round alone.  Nothing of it is written to disk.
TEST(EndingTryAgain, AsksAgainWithTheAnswersInANewOrder) {
    RunDir run;
    const std::vector<std::string> before = listing(run.path());
    auto s = outside::start(run, "ending", {"-wmz", "-ns"});
    ASSERT_TRUE(s);
    const Font font(run.read("hzk16"));
    answer_round(*s, font, 0, std::vector<bool>(kQuestions, false));
    EXPECT_TRUE(shows_score(*s, font, 0));
    HOLD(*s, "click 150 300"); // beside the button: a word, nothing more
    HOLD(*s, "idle");
    EXPECT_TRUE(shows_score(*s, font, 0));
    EXPECT_TRUE(shows_hint(*s, font, kPickAgain));
    HOLD(*s, click_slot(0));
    HOLD(*s, "idle");
    for (int slot = 0; slot < 4; ++slot) {
        int order[4];
        answerorder(1, 0, order);
        const std::string text = questions[0].answers[order[slot]];
        const int tx = kAnswerX + ((kAnswerMX - kAnswerX - 8 * static_cast<int>(text.size())) >> 1);
        EXPECT_TRUE(lesson::shows_texts(
            *s, font, {kAnswerX + 3, answertop(slot) + 3, kAnswerMX - 3, answertop(slot) + kAnswerHeight - 3},
            {{tx, answertop(slot) + 8, text}}, 0, kFace))
            << "slot " << slot;
    }
    answer_round(*s, font, 1, std::vector<bool>(kQuestions, true));
    EXPECT_TRUE(shows_score(*s, font, 10));
    EXPECT_TRUE(run.log().empty());
    HOLD(*s, "key Esc");
    HOLD(*s, "exit 0");
    EXPECT_EQ(listing(run.path()), before);
}

// A tap on an answer answers it, and a tap goes on.
TEST(EndingTryAgain, AQuickTapIsAClick) {
    RunDir run;
    auto s = outside::start(run, "ending", {"-wmz", "-ns"});
    ASSERT_TRUE(s);
    const Font font(run.read("hzk16"));
    HOLD(*s, "idle");
    const int good = slot_of(0, 0, 0);
    HOLD(*s, "tap " + std::to_string((kAnswerX + kAnswerMX) / 2) + " " + std::to_string(answertop(good) + 16));
    HOLD(*s, "idle");
    EXPECT_EQ(face_of(*s, good), kGreen);
    HOLD(*s, "tap 150 450");
    HOLD(*s, "idle");
    EXPECT_TRUE(shows_text(*s, font, 85, questions[1].lines[0], 4));
}

TEST(EndingLaunch, RefusedWithoutTheToken) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"-Wmz"}, {"-ns"}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        outside::refused("ending", args);
    }
}

// ---------------------------------------------------------------------------------------------

enum class Moment { Question, Answered, Score };

struct LeaveCase {
    const char* name;
    Moment moment;
    bool by_esc;
    friend std::ostream& operator<<(std::ostream& os, const LeaveCase& c) { return os << c.name; }
};

class EndingLeave : public testing::TestWithParam<LeaveCase> {};

TEST_P(EndingLeave, EndsWithGraphicsClosedAndTheFarewell) {
    const LeaveCase& c = GetParam();
    RunDir run;
    auto s = outside::start(run, "ending", {"-wmz"});
    ASSERT_TRUE(s);
    const Font font(run.read("hzk16"));
    if (c.moment == Moment::Score) answer_round(*s, font, 0, std::vector<bool>(kQuestions, true));
    HOLD(*s, "idle");
    if (c.moment == Moment::Answered) {
        HOLD(*s, click_slot(slot_of(0, 0, 0)));
        HOLD(*s, "idle");
    }
    outside::leave(*s, run, c.by_esc, 150, 450);
}

INSTANTIATE_TEST_SUITE_P(Moments, EndingLeave,
                         testing::Values(LeaveCase{"QuestionByButton", Moment::Question, false},
                                         LeaveCase{"QuestionByEsc", Moment::Question, true},
                                         LeaveCase{"AnsweredByButton", Moment::Answered, false},
                                         LeaveCase{"AnsweredByEsc", Moment::Answered, true},
                                         LeaveCase{"ScoreByButton", Moment::Score, false},
                                         LeaveCase{"ScoreByEsc", Moment::Score, true}),
                         testing::PrintToStringParamName());

} // namespace
