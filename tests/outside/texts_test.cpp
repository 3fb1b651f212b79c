// The tables of the package's own lessons against what they point at: every Chinese text has
// its glyphs in the font, every part "open" asks for stands where the editor's pictures draw it,
// and every question of "ending" is answered by the demonstration's screen it names.
#include "editor.h"
#include "outside_run.h"
#include "questions.h"
#include "screens.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads the font in binary into one byte vector. A file that cannot be opened gives an empty
// vector rather than an error, so callers have to check the size, or blank() will report every
// code as blank.
Bytes font() {
    std::ifstream in(ZELVANE_RUN_DIR "/hzk16", std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The font is a grid of 94 by 94 glyphs, 32 bytes each, with the row taken from the lead byte and
// the column from the trail byte. For 0xA3 0xDA that is (2 * 94 + 57) * 32 = byte 7840. Both bytes
// must be at least 0xA1, since a smaller one would make the index negative before the cast. A
// glyph past the end of the font counts as blank.
bool blank(const Bytes& hzk16, unsigned char lead, unsigned char trail) {
    const std::size_t at = static_cast<std::size_t>((lead - 0xA1) * 94 + (trail - 0xA1)) * 32;
    if (at + 32 > hzk16.size()) return true;
    for (std::size_t i = 0; i < 32; ++i)
        if (hzk16[at + i]) return false;
    return true;
}

const char kPackageTitle[] = "Zelvane"; // the only plain Latin letters the lessons write

// What is wrong with one Chinese text, or nothing: a glyph the font leaves blank (the
// ideographic space aside), a lone lead byte, plain Latin letters.
std::string fault(const Bytes& hzk16, const std::string& text) {
    // Latin letters are excused in a text that begins with the title; the same word further in is
    // a fault.
    const bool title = text.rfind(kPackageTitle, 0) == 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            // sizeof counts the closing NUL, so the limit is 7: Latin bytes at 0 to 6 pass under
            // the title, and one at 7 or later is reported.
            if (!title || i >= sizeof kPackageTitle - 1) return "a plain Latin byte at " + std::to_string(i);
            // The full-width form of a letter lies in the row of lead byte 0xA3, its trail byte
            // being the letter plus 0x80: 'Z', 0x5A, is looked up as 0xA3 0xDA.
            if (blank(hzk16, 0xA3, static_cast<unsigned char>(b + 0x80))) return "no full-width glyph for a letter";
            continue;
        }
        if (i + 1 >= text.size()) return "a lone lead byte at the end";
        // Taking the trail byte moves i on, so the loop advances by two for a Chinese character,
        // and the message below needs i - 1 to name the lead byte.
        const auto t = static_cast<unsigned char>(text[++i]);
        // This has to come before blank(), whose index holds for bytes from 0xA1 up.
        if (b < 0xA1 || t < 0xA1) return "a code outside the font's grid at " + std::to_string(i - 1);
        if (!(b == 0xA1 && t == 0xA1) && blank(hzk16, b, t))
            return "a blank glyph for the code " + std::to_string(b) + " " + std::to_string(t);
    }
    return "";
}

struct SourceCase {
    const char* file;
    // A lower bound, so texts may be added without touching the table.
    std::size_t at_least; // Chinese texts the file holds
    friend std::ostream& operator<<(std::ostream& os, const SourceCase& c) { return os << c.file; }
};

class LessonTexts : public testing::TestWithParam<SourceCase> {};

TEST_P(LessonTexts, EveryChineseTextHasItsGlyphsAndNoPlainLatinLetters) {
    const Bytes hzk16 = font();
    // 94 * 94 * 32 is 282752 bytes. Stopping here gives one clear failure for a missing or short
    // font instead of one for each text.
    ASSERT_GE(hzk16.size(), 94u * 94u * 32u);
    std::size_t chinese = 0;
    for (const std::string& text :
         outside::string_literals(outside::read_text(std::string(ZELVANE_SOURCE_DIR "/outside/") + GetParam().file))) {
        // One byte from 0x80 up makes a text Chinese. A literal wholly in ASCII is skipped before
        // fault() sees it, so Latin letters are caught just where they are mixed with Chinese.
        if (std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            continue; // file names and commands
        ++chinese;
        EXPECT_EQ(fault(hzk16, text), "") << "in the text numbered " << chinese;
    }
    // Without this count the test would pass if string_literals() returned nothing, as the loop
    // would then have nothing to check.
    EXPECT_GE(chinese, GetParam().at_least);
}

std::string name_of(const testing::TestParamInfo<SourceCase>& info) {
    // GoogleTest accepts letters, digits and underscores in a parameter's name, so
    // "open/screens.h" becomes "open_screens_h".
    std::string name = info.param.file;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Sources, LessonTexts,
                         testing::Values(SourceCase{"open/screens.h", 14 * 3}, SourceCase{"open/editortour.cpp", 6},
                                         SourceCase{"ending/questions.h", 10 * 6}, SourceCase{"ending/quiz.cpp", 16},
                                         SourceCase{"common/lessonscreen.cpp", 2}),
                         name_of);

// Tries fault() and string_literals() on known input, so that a checker that accepts everything,
// or a font that failed to load, shows up here.
TEST(LessonTexts, TheCheckFindsWhatItLooksFor) {
    const Bytes hzk16 = font();
    EXPECT_EQ(fault(hzk16, "\xC7\xEB\xB5\xE3\xBB\xF7"), "");        // 请点击
    // The space at index 2 is already a plain byte, so the text fails there before the letters are
    // reached.
    EXPECT_NE(fault(hzk16, "\xC7\xEB TOP"), "");                    // plain letters
    EXPECT_NE(fault(hzk16, "\xC7\xEB\xAA\xA1"), "");                // row 10: nothing there
    EXPECT_NE(fault(hzk16, "\xC7\xEB\xB5"), "");                    // cut in half
    EXPECT_EQ(fault(hzk16, "Zelvane\xA3\xAD\xA1\xA1\xB3\xF5"), ""); // the title, a gap
    // Four rules at once: \x escapes are decoded, literals with just blanks or a comment between
    // them are joined, a quoted word inside a comment is dropped, and the character constant '"'
    // does not open a string.
    EXPECT_EQ(outside::string_literals("a = \"\\xC7\\xEB\" // \"no\"\n  \"\\xB5\\xE3\"; c = '\"';"),
              std::vector<std::string>{"\xC7\xEB\xB5\xE3"});
}

// ---------------------------------------------------------------------------------------------

using zelvane::pictures::Rect;
using zelvane::pictures::ViewName;

// The part in screen pixels: the picture at (304, 172), its rows one lower.
Part on_screen(Rect r) {
    // A Part holds two corners, not a size, so both get the same shift: a corner at (10, 20) in
    // the picture becomes (314, 193) on the screen.
    return {304 + r.x, 173 + r.y, 304 + r.right(), 173 + r.bottom()};
}

// Finds a command's rectangle in the menu reached by the given path, where an empty path is the
// top menu. An unknown name is reported and replaced by an empty Rect, so the table of expected
// parts can still be built and the other screens compared.
Rect command(const std::vector<const char*>& menu, const char* name) {
    auto r = zelvane::pictures::command_rect(menu, name);
    EXPECT_TRUE(r) << name;
    return r.value_or(Rect{});
}

TEST(OpenScreens, EachPartStandsWhereTheEditorsPictureDrawsIt) {
    using namespace zelvane::pictures;
    // Row i is compared with screens[i], so the order here must follow the screens. The top view
    // appears twice because screens 1 and 11 both ask for it.
    const Part expected[] = {
        on_screen(view_rect(ViewName::top)),
        on_screen(view_rect(ViewName::front)),
        on_screen(view_rect(ViewName::left)),
        on_screen(view_rect(ViewName::user)),
        on_screen(command_column_rect()),
        on_screen(command({}, "CREATE")),
        on_screen(command({"CREATE", ""}, "BOX")),
        on_screen(command({}, "Lights")),
        on_screen(command({}, "MODIFY")),
        on_screen(prompt_bar_rect()),
        on_screen(view_rect(ViewName::top)),
        on_screen(name_field_rect()),
        on_screen(views_rect()),
        kAnywhere,
    };
    // Fatal on purpose: the loop runs to kScreens and would read past the end of a shorter table.
    ASSERT_EQ(std::size(expected), static_cast<std::size_t>(kScreens));
    for (int i = 0; i < kScreens; ++i) {
        const Part& p = screens[i].part;
        const Part& e = expected[i];
        EXPECT_TRUE(p.x == e.x && p.y == e.y && p.mx == e.mx && p.my == e.my)
            << "screen " << i + 1 << ": (" << p.x << ", " << p.y << ")-(" << p.mx << ", " << p.my << "), not (" << e.x
            << ", " << e.y << ")-(" << e.mx << ", " << e.my << ")";
        // Opening the picture in the run directory is the test that it exists under exactly this
        // spelling.
        EXPECT_TRUE(std::ifstream(std::string(ZELVANE_RUN_DIR "/") + screens[i].picture)) << screens[i].picture;
        EXPECT_TRUE(screens[i].lines[0] && screens[i].task) << "screen " << i + 1;
        // Comparing two conditions checks both directions: a missing hint before the last screen
        // fails, and so does a hint on the last one.
        EXPECT_EQ(screens[i].hint == nullptr, i + 1 == kScreens) << "a hint on every screen but the last";
    }
}

// ---------------------------------------------------------------------------------------------

struct DemoStep {
    // Joined without a separator, so an answer that the caption breaks over two lines is still
    // found.
    std::string caption; // the lines one after another
    // Empty where the table has nullptr.
    std::string picture;
};

// The demonstration's script as its source holds it: the rows of its table, each however the
// formatter wrapped it, comments left out.
std::vector<DemoStep> demonstration_script() {
    std::vector<DemoStep> steps;
    std::istringstream source(outside::read_text(ZELVANE_SOURCE_DIR "/modtour/demonstration.cpp"));
    std::string table;
    bool inside = false;
    for (std::string line; std::getline(source, line);) {
        // The opening line itself goes into the table text too, which is harmless: the pattern
        // looks for a whole row starting with two braces.
        if (line.find("script[] = {") != std::string::npos) inside = true;
        if (!inside) continue;
        // Only a "};" in the first column ends the table; an indented one inside it does not.
        if (line.rfind("};", 0) == 0) break;
        if (const auto comment = line.find("//"); comment != std::string::npos) line.resize(comment);
        // The line break is kept as white space for the pattern's \s*, so a row wrapped between
        // its fields still matches.
        table += line + "\n";
    }
    // The groups are the caption's literals, the picture as nullptr or a quoted name, and a string
    // made of the letters E, C, W and P. A row of another shape is passed over silently, which is
    // why the caller checks the number of steps.
    const std::regex row(R"re(\{\{([^{}]*)\},\s*(nullptr|"[^"]*"),\s*"([ECWP]+)"\})re");
    for (auto it = std::sregex_iterator(table.begin(), table.end(), row); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        DemoStep step;
        for (const std::string& l : outside::string_literals(m[1].str()))
            step.caption += l;
        // Drops the two quotation marks around the name.
        if (m[2] != "nullptr") step.picture = m[2].str().substr(1, m[2].length() - 2);
        steps.push_back(step);
    }
    return steps;
}

// Words of an answer are found in the caption however its lines break them: the answer's
// ideographic spaces stand for the caption's line ends.
bool contains(const DemoStep& step, const std::string& words) {
    std::string joined;
    for (std::size_t i = 0; i < words.size(); i += 2)
        if (words.compare(i, 2, "\xA1\xA1") != 0) joined += words.substr(i, 2);
    return step.caption.find(joined) != std::string::npos || step.picture.find(joined) != std::string::npos;
}

TEST(EndingQuestions, EachIsAnsweredByTheDemonstrationsScreenItNames) {
    const std::vector<DemoStep> script = demonstration_script();
    // A row lost by the pattern would shift all later steps and pair questions with the wrong
    // screens, so the count is settled first.
    ASSERT_EQ(script.size(), 35u);
    for (int q = 0; q < kQuestions; ++q) {
        const Question& question = questions[q];
        // Steps count from 1, so step 1 is script[0]; the two bounds protect the index below.
        ASSERT_GE(question.step, 1);
        ASSERT_LE(question.step, 35);
        const DemoStep& step = script[static_cast<std::size_t>(question.step - 1)];
        EXPECT_EQ(step.picture, question.picture) << "question " << q + 1;
        // The right answer stands first in the table; answerorder() decides where the learner sees
        // it.
        EXPECT_TRUE(contains(step, question.answers[0])) << "question " << q + 1 << ": the right answer";
        std::set<std::string> distinct;
        for (int a = 0; a < 4; ++a)
            distinct.insert(question.answers[a]);
        EXPECT_EQ(distinct.size(), 4u) << "question " << q + 1;
        // A wrong answer that also stood in the named screen would leave the question with two
        // defensible answers.
        for (int a = 1; a < 4; ++a)
            EXPECT_FALSE(contains(step, question.answers[a]))
                << "question " << q + 1 << ": answer " << a + 1 << " is in the screen too";
    }
}

// Cells of a text as the lessons write it: one for each GB2312 character.
int cells(const char* text) {
    return static_cast<int>(std::strlen(text) / 2);
}

bool has_latin(const char* text) {
    for (const char* c = text; c[0] && c[1]; c += 2)
        if (static_cast<unsigned char>(c[0]) == 0xA3 && std::isalpha(static_cast<unsigned char>(c[1]) - 0x80))
            return true;
    return false;
}

// The runs of full-width Latin letters in a text, the editor's name (３ＤＳ) left out.
std::vector<std::string> english_words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    bool after_digit = false;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        const auto lead = static_cast<unsigned char>(text[i]), trail = static_cast<unsigned char>(text[i + 1]);
        const bool letter = lead == 0xA3 && std::isalpha(trail - 0x80);
        if (letter) {
            word += text.substr(i, 2);
            continue;
        }
        if (!word.empty() && !after_digit) words.push_back(word);
        word.clear();
        after_digit = lead == 0xA3 && std::isdigit(trail - 0x80);
    }
    if (!word.empty() && !after_digit) words.push_back(word);
    return words;
}

// Every text of a screen stands inside its place: the caption lines, task and hint in the panel
// (from x = 40 to its right edge at 285), the glossary under the picture window inside the
// screen's frame.
TEST(OpenScreens, EveryTextFitsItsPlaceAndEveryEnglishWordIsGlossedOnItsScreen) {
    for (int i = 0; i < kScreens; ++i) {
        SCOPED_TRACE("screen " + std::to_string(i + 1));
        const Screen& screen = screens[i];
        for (const char* text : {screen.lines[0], screen.lines[1], screen.lines[2], screen.task, screen.hint})
            if (text) {
                EXPECT_LE(40 + 17 * cells(text), 285) << cells(text) << " cells";
            }
        if (screen.glossary) {
            EXPECT_LE(40 + 17 * cells(screen.glossary), 636);
        }
        // every English word of the caption and the task is in the glossary
        const std::string glossary = screen.glossary ? screen.glossary : "";
        for (const char* text : {screen.lines[0], screen.lines[1], screen.lines[2], screen.task})
            for (const std::string& word : english_words(text ? text : ""))
                EXPECT_NE(glossary.find(word), std::string::npos) << "a word of " << cells(text) << " cells";
    }
}

// The question lines fit the panel, each answer its button (230 pixels), each meaning the room
// beside the button; an answer with English letters has its meaning, a Chinese one none.
TEST(EndingQuestions, EveryTextFitsAndEveryEnglishAnswerHasItsMeaning) {
    for (int q = 0; q < kQuestions; ++q) {
        SCOPED_TRACE("question " + std::to_string(q + 1));
        for (const char* line : questions[q].lines)
            if (line) {
                EXPECT_LE(40 + 17 * cells(line), 283);
            }
        for (int a = 0; a < 4; ++a) {
            EXPECT_LE(17 * cells(questions[q].answers[a]), kAnswerMX - kAnswerX - 4) << "answer " << a + 1;
            const char* meaning = questions[q].meanings[a];
            EXPECT_EQ(meaning != nullptr, has_latin(questions[q].answers[a])) << "answer " << a + 1;
            if (meaning) {
                EXPECT_LE(kMeaningX + 17 * cells(meaning), 350) << "answer " << a + 1;
            }
        }
    }
}

TEST(EndingQuestions, EveryRoundShowsTheAnswersInANewOrder) {
    int right_first = 0;
    for (int q = 0; q < kQuestions; ++q) {
        int before[4] = {};
        for (int round = 0; round < 6; ++round) {
            int order[4];
            answerorder(round, q, order);
            // Four entries forming a set of four values means each answer is shown exactly once.
            EXPECT_EQ(std::set<int>(order, order + 4), (std::set<int>{0, 1, 2, 3})) << q << " " << round;
            if (round > 0) {
                // Each order is compared with the round just before it, so an order may come back
                // after a gap. Round 0 has no predecessor, and its zeros in before are not
                // compared.
                EXPECT_FALSE(std::equal(order, order + 4, before)) << q << " " << round;
            }
            // Counts first rounds alone; up to four questions may open with the right answer on
            // top.
            if (round == 0 && order[0] == 0) ++right_first;
            std::copy(order, order + 4, before);
        }
    }
    EXPECT_LT(right_first, 5) << "the right answer is not mostly at the top";
}

} // namespace
