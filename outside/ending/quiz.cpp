// ending: the last lesson, ten questions on what the demonstration showed.  Four answers each as
// buttons, each English one with its meaning beside it: a right one turns green with 答对了 and
// the click; a wrong one turns red and the right one green.  Either way the demonstration's
// screenshot that teaches it then appears beside the question, and a click goes on.  A click
// beside the answers or with the right button is answered with a word.  At the end the score, a
// word for the learner, a button to try again (the answers in a new order) and the exit button;
// Esc or the exit button leave at any wait.  Nothing is saved.
#include <cstring>

#include "graphics.h"
#include "hz.h"
#include "lessonscreen.h"
#include "bmp.h"
#include "questions.h"
#include "taskwait.h"
#include "winx.h"
#include "zelvane/progress.h"

namespace {

const char kLook[] = "\xBF\xB4\xD2\xBB\xBF\xB4";                                  // 看一看
const char kNumber[] = "\xB5\xDA";                                                // 第
const char kOfTen[] = "\xCC\xE2\xA3\xA8\xB9\xB2\xA3\xB1\xA3\xB0\xCC\xE2\xA3\xA9"; // 题（共１０题）
const char kRight[] = "\xB4\xF0\xB6\xD4\xC1\xCB\xA3\xA1";                         // 答对了！
const char kWrong[] = "\xB4\xF0\xB4\xED\xC1\xCB\xA3\xAC\xBF\xB4\xBF\xB4\xD3\xD2\xB1\xDF\xB5\xC4\xCD\xBC"
                      "\xA1\xA3"; // 答错了，看看右边的图。
const char kGoOn[] = "\xB5\xE3\xBB\xF7\xCA\xF3\xB1\xEA\xA3\xAC\xBC\xCC\xD0\xF8\xCF\xC2\xD2\xBB\xCC\xE2"
                     "\xA1\xA3"; // 点击鼠标，继续下一题。
// 点击鼠标，看看成绩。
const char kToScore[] = "\xB5\xE3\xBB\xF7\xCA\xF3\xB1\xEA\xA3\xAC\xBF\xB4\xBF\xB4\xB3\xC9\xBC\xA8\xA1\xA3";
const char kDone[] = "\xB2\xE2\xCA\xD4\xBD\xE1\xCA\xF8";                                           // 测试结束
const char kScored[] = "\xB9\xB2\xA3\xB1\xA3\xB0\xCC\xE2\xA3\xAC\xC4\xE3\xB4\xF0\xB6\xD4\xC1\xCB"; // 共１０题，你答对了
const char kQuestionsEnd[] = "\xCC\xE2\xA1\xA3";                                                   // 题。
const char kTryAgain[] = "\xD4\xD9\xD7\xF6\xD2\xBB\xB4\xCE";                                       // 再做一次
// 想离开，请点击“退　出”。
const char kToLeave[] =
    "\xCF\xEB\xC0\xEB\xBF\xAA\xA3\xAC\xC7\xEB\xB5\xE3\xBB\xF7\xA1\xB0\xCD\xCB\xA1\xA1\xB3\xF6\xA1\xB1\xA1\xA3";
const char kPickAnswer[] = "\xC7\xEB\xB5\xE3\xBB\xF7\xD2\xBB\xB8\xF6\xB4\xF0\xB0\xB8\xA1\xA3"; // 请点击一个答案。
const char kLeftButton[] =
    "\xC7\xEB\xD3\xC3\xCA\xF3\xB1\xEA\xD7\xF3\xBC\xFC\xB5\xE3\xBB\xF7\xA1\xA3"; // 请用鼠标左键点击。
const char kPickAgain[] =
    "\xC7\xEB\xB5\xE3\xBB\xF7\xA1\xB0\xD4\xD9\xD7\xF6\xD2\xBB\xB4\xCE\xA1\xB1\xA1\xA3"; // 请点击“再做一次”。

// A word for the learner by score, best band first.
struct Band {
    int least;
    const char* word;
};
constexpr Band kBands[] = {
    {10, "\xC8\xAB\xB2\xBF\xB4\xF0\xB6\xD4\xA3\xAC\xD5\xE6\xC1\xCB\xB2\xBB\xC6\xF0\xA3\xA1"}, // 全部答对，真了不起！
    {8, "\xBA\xDC\xBA\xC3\xA3\xAC\xC4\xE3\xD1\xA7\xB5\xC3\xBA\xDC\xC8\xCF\xD5\xE6\xA1\xA3"}, // 很好，你学得很认真。
    {5, "\xB2\xBB\xB4\xED\xA3\xAC\xD4\xD9\xBF\xB4\xBF\xB4\xCA\xBE\xB7\xB6\xBB\xE1\xB8\xFC"
        "\xBA\xC3\xA1\xA3"}, // 不错，再看看示范会更好。
    {0, "\xB1\xF0\xBB\xD2\xD0\xC4\xA3\xAC\xD4\xD9\xD1\xA7\xD2\xBB\xB1\xE9\xCA\xBE\xB7\xB6"
        "\xB0\xC9\xA1\xA3"}, // 别灰心，再学一遍示范吧。
};

constexpr int kLineX = 40;
constexpr int kHeaderY = 60;
constexpr int kLineY[3] = {85, 110, 135};
constexpr int kResultY = 365, kGoOnY = 395, kHintY = 425;
constexpr int kFace = 7, kGreen = 10, kRed = 4;

const char* shownhint = nullptr;

// The word under the go-on line for a click that does nothing (null takes it away).
void hint(const char* text) {
    if (shownhint) erasetext(kLineX, kHintY, shownhint);
    shownhint = text;
    if (text) disp_hz(kLineX, kHintY, text, kRed);
}

// The panel's face, the answers, the result lines, the meanings and the picture window cleared
// for what comes next; the exit button drawn again over the corner the window took.
void clearquestion() {
    hint(nullptr);
    setfillstyle(SOLID_FILL, kFace);
    bar(32, 52, 283, 157);
    bar(32, 175, 299, 420);
    bar(300, 150, 559, 392);
    exitbutton();
}

// One answer button: raised, its face in the given colour, its words centred as the controls
// centre a caption.
void answerbutton(int slot, const char* text, int face, int ink) {
    const int y = answertop(slot);
    w95hzbutton(kAnswerX, y, kAnswerMX, y + kAnswerHeight, 0, "", 0);
    if (face != kFace) {
        setfillstyle(SOLID_FILL, face);
        bar(kAnswerX + 2, y + 2, kAnswerMX - 2, y + kAnswerHeight - 2);
    }
    const int tx = kAnswerX + ((kAnswerMX - kAnswerX - 8 * static_cast<int>(std::strlen(text))) >> 1);
    disp_hz(tx, y + (kAnswerHeight - 16) / 2, text, static_cast<char>(ink));
}

int slotat(int x, int y) {
    for (int slot = 0; slot < 4; ++slot)
        if (kAnswerX <= x && x <= kAnswerMX && answertop(slot) <= y && y <= answertop(slot) + kAnswerHeight)
            return slot;
    return -1;
}

// Waits for a left click on one of the answers; a click beside them, or with the right button,
// is answered with a word.
int chooseanswer() {
    for (;;) {
        int x = 0, y = 0;
        if (lessonclick(&x, &y) != LEFT_PRESS) {
            hint(kLeftButton);
            continue;
        }
        if (const int slot = slotat(x, y); slot >= 0) {
            hint(nullptr);
            return slot;
        }
        hint(kPickAnswer);
    }
}

// Waits for a left click anywhere (the exit button and Esc leave); the right button gets a word.
void clicktogoon() {
    int x = 0, y = 0;
    while (lessonclick(&x, &y) != LEFT_PRESS)
        hint(kLeftButton);
}

// The teaching picture in the window beside the question, once the question is answered.
void teachingpicture(const char* picture) {
    setfillstyle(SOLID_FILL, kFace);
    bar(kMeaningX, answertop(0), 299, answertop(3) + kAnswerHeight); // the meanings make way
    picturewindow(kLook);
    showbmp(picture, 304, 172);
}

// One question; true when answered right.
bool ask(int round, int q) {
    const Question& question = questions[q];
    int order[4];
    answerorder(round, q, order);

    clearquestion();
    char n[5];
    fullwidthnumber(n, q + 1);
    textpieces(kLineX, kHeaderY, {kNumber, n, kOfTen}, 1);
    for (int i = 0; i < 3; ++i)
        if (question.lines[i]) disp_hz(kLineX, kLineY[i], question.lines[i], 4);
    int rightslot = 0;
    for (int slot = 0; slot < 4; ++slot) {
        answerbutton(slot, question.answers[order[slot]], kFace, 0);
        if (const char* meaning = question.meanings[order[slot]])
            disp_hz(kMeaningX, answertop(slot) + (kAnswerHeight - 16) / 2, meaning, 1);
        if (order[slot] == 0) rightslot = slot;
    }
    zelvane::progress_screen(zelvane::Lesson::Ending, q + 1, kQuestions);

    const int chosen = chooseanswer();
    const bool right = chosen == rightslot;
    zelvane::progress_answer(q + 1, order[chosen]);
    if (right) {
        answerbutton(chosen, question.answers[0], kGreen, 0);
        disp_hz(kLineX, kResultY, kRight, 2);
        clicksound();
    } else {
        answerbutton(chosen, question.answers[order[chosen]], kRed, 15);
        answerbutton(rightslot, question.answers[0], kGreen, 0);
        disp_hz(kLineX, kResultY, kWrong, kRed);
    }
    teachingpicture(question.picture);
    disp_hz(kLineX, kGoOnY, q + 1 < kQuestions ? kGoOn : kToScore, 1);
    clicktogoon();
    return right;
}

// The score and the word for it, until the learner asks to try again.
void results(int score) {
    clearquestion();
    picturewindow(kLook);
    showbmp("a28.dat", 304, 172);
    disp_hz(kLineX, kHeaderY, kDone, 1);
    char n[5];
    fullwidthnumber(n, score);
    textpieces(kLineX, kLineY[0], {kScored, n, kQuestionsEnd}, 4);
    for (const Band& band : kBands)
        if (score >= band.least) {
            disp_hz(kLineX, kLineY[1], band.word, 4);
            break;
        }
    const int y = answertop(0);
    w95hzbutton(kAnswerX, y, kAnswerMX, y + kAnswerHeight, 0, kTryAgain, 0);
    disp_hz(kLineX, answertop(1) + 8, kToLeave, 8);
    zelvane::progress_test_done();
    zelvane::progress_lesson_finished();
    for (;;) {
        int cx = 0, cy = 0;
        const int pressed = lessonclick(&cx, &cy);
        if (pressed == LEFT_PRESS && slotat(cx, cy) == 0) break;
        hint(pressed == LEFT_PRESS ? kPickAgain : kLeftButton);
    }
    hint(nullptr);
    w95hzclickedbutton(kAnswerX, y, kAnswerMX, y + kAnswerHeight, 0, kTryAgain, 0);
    holdmoment(200); // the button shows pressed a moment
}

} // namespace

int main(int argc, char* argv[]) {
    startlesson(argc, argv, "at.dat");
    captionpanel(160, 170);

    // only the exit button or Esc ends this lesson
    for (int round = 0;; ++round) {
        int score = 0;
        zelvane::progress_test_round();
        for (int q = 0; q < kQuestions; ++q)
            if (ask(round, q)) ++score;
        results(score);
    }
}
