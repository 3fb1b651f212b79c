// The progress record in words: one line that the driver prints and that scripts match.
#include "zelvane/progress.h"

#include <string>

namespace zelvane {

// Puts a progress record into words and tests such a line against a wanted text. The test builds
// the line afresh with the same function that prints it, so changing a word or its order also
// changes what the scripts can match.
const char* lesson_name(Lesson lesson) {
    switch (lesson) {
    case Lesson::Open:
        return "open";
    case Lesson::Modtour:
        return "modtour";
    case Lesson::Handson:
        return "handson";
    case Lesson::Ending:
        return "ending";
    case Lesson::NoLesson:
        break;
    }
    // Also reached by a value outside the enumeration, so the result is never null.
    return "none";
}

std::string describe(const Progress& p) {
    if (p.menu) return "menu";
    const LessonRun& run = p.now;
    std::string text;
    auto word = [&text](const std::string& w) {
        if (!text.empty()) text += ' ';
        text += w;
    };
    // "none" is left out while a file plays, so such a line starts with "playing".
    if (run.lesson != Lesson::NoLesson || !p.playing[0]) word(lesson_name(run.lesson));
    if (run.screen) word(std::to_string(run.screen) + "/" + std::to_string(run.screens));
    if (run.lesson == Lesson::Open && run.tries) word("wrong " + std::to_string(run.tries));
    if (run.box_drawn) word("box");
    if (run.thickness_drawn) word("thickness");
    if (run.lesson == Lesson::Ending && p.test.round) {
        word("round " + std::to_string(p.test.round));
        if (p.test.done)
            word("score " + std::to_string(p.test.right) + "/" + std::to_string(kTestQuestions));
        else if (p.test.answered)
            word("right " + std::to_string(p.test.right) + " wrong " + std::to_string(p.test.answered - p.test.right));
    }
    if (p.playing[0]) word(std::string("playing ") + p.playing);
    if (run.finished) word("finished");
    return text;
}

// The text must match from the start and end at a word boundary: "open" matches "open 3/12", but
// "open 3" does not, because '/' follows. An empty text matches nothing.
bool progress_matches(const Progress& progress, std::string_view text) {
    const std::string shown = describe(progress);
    if (text.empty() || shown.size() < text.size() || shown.compare(0, text.size(), text) != 0) return false;
    return shown.size() == text.size() || shown[text.size()] == ' ';
}

} // namespace zelvane
