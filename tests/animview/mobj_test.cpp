// The base object: its name and its one-slot mailbox.
#include "mobj.h"

#include <gtest/gtest.h>

namespace {

struct Plain : MObj {
    using MObj::MObj;
    void GetFocus() override {}
    void UnFocus() override {}
    int Process() override { return 1; }
    const char* Nameof() override { return "plain"; }
};

TEST(MObj, KeepsItsOwnCopyOfTheName) {
    char name[] = "B1";
    Plain obj(1, 2, 3, 4, name);
    name[0] = 'X';
    EXPECT_STREQ(obj.GetId(), "B1");
    EXPECT_NE(obj.GetId(), name);
}

TEST(MObj, StartsNormalAndLaterMessageOverwritesAnUnreadOne) {
    Plain obj(0, 0, 10, 10, "o");
    EXPECT_EQ(obj.GetMes(), MES_NORMAL);
    obj.TransMes(MES_SHOW, nullptr, 0);
    obj.TransMes(MES_SLEEP, nullptr, 0);
    EXPECT_EQ(obj.GetMes(), MES_SLEEP);
}

} // namespace
