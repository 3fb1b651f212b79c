// The window container: insertion order, growth, deletion and lookup by name.
#include "mwindow.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::vector<std::string> destroyed;

struct Named : MObj {
    Named(const char* name) : MObj(0, 0, 1, 1, name) {}
    ~Named() override { destroyed.emplace_back(GetId()); }
    void GetFocus() override {}
    void UnFocus() override {}
    int Process() override { return 1; }
    const char* Nameof() override { return "named"; }
};

struct Window : MWindowObj {
    Window() : MWindowObj(0, 0, 640, 480, "W") {}
    void GetFocus() override {}
    void UnFocus() override {}
    int Process() override { return 1; }
    STATE Save() override { return SUCC; }
    void Restore() override {}
    int capacity() const { return maxlength; }
    std::string names() {
        std::string all;
        for (int i = 0; i < GetNumber(); ++i)
            all += std::string(all.empty() ? "" : " ") + GetObj(i)->GetId();
        return all;
    }
    Named* add(const char* name) {
        auto* obj = new Named(name);
        EXPECT_EQ(Add(*obj), SUCC);
        return obj;
    }
};

class MWindowObjTest : public ::testing::Test {
  protected:
    void SetUp() override { destroyed.clear(); }
    Window window;
};

TEST_F(MWindowObjTest, TwentyFirstObjectGrowsTheCapacityToFortyAndKeepsTheOrder) {
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i)
        window.add(names.emplace_back("o" + std::to_string(i)).c_str());
    EXPECT_EQ(window.capacity(), 20);
    window.add("o20");
    names.emplace_back("o20");
    EXPECT_EQ(window.capacity(), 40);
    ASSERT_EQ(window.GetNumber(), 21);
    for (int i = 0; i < 21; ++i)
        EXPECT_STREQ(window.GetObj(i)->GetId(), names[i].c_str());
}

TEST_F(MWindowObjTest, DeletingTheFirstOfThreeMovesTheOthersDown) {
    window.add("A");
    window.add("B");
    window.add("C");
    window.Del("A");
    EXPECT_EQ(window.names(), "B C");
    EXPECT_EQ(destroyed, std::vector<std::string>{"A"});
    EXPECT_EQ(window.capacity(), 20);
}

TEST_F(MWindowObjTest, FirstOfTwoObjectsWithTheSameNameWins) {
    Named* first = window.add("T");
    window.add("U");
    Named* second = window.add("T");
    EXPECT_EQ(window.GetObj("T"), first);
    window.Del("T");
    EXPECT_EQ(window.GetObj("T"), second);
    EXPECT_EQ(window.names(), "U T");
}

TEST_F(MWindowObjTest, MissingNameFindsTheLastObjectAndDeletesNothing) {
    window.add("A");
    Named* last = window.add("B");
    EXPECT_EQ(window.GetObj("nobody"), last);
    window.Del("nobody");
    EXPECT_EQ(window.names(), "A B");
    EXPECT_TRUE(destroyed.empty());
}

TEST_F(MWindowObjTest, EmptyWindowFindsNothing) {
    EXPECT_EQ(window.GetObj("A"), nullptr);
    EXPECT_EQ(window.GetObj(0), nullptr);
}

TEST(MWindowObj, DestroysItsObjectsInListOrder) {
    destroyed.clear();
    {
        Window window;
        window.add("first");
        window.add("second");
        window.add("third");
    }
    EXPECT_EQ(destroyed, (std::vector<std::string>{"first", "second", "third"}));
}

} // namespace
