/*
 * Checks the engine's variable table through its add, find, set and read calls and by looking
 * straight into the global Engine. StartEngine runs before each test, so each starts from the nine
 * built-in entries and the first name it adds lands in slot 9. Slots are handed out in order of
 * registration, which is why later lookups can be compared with plain numbers. The tests share no
 * state but Engine.
 */
#include "support/engine_support.h"

#include <bit>
#include <cstring>
#include <string>

namespace morlaine {
namespace {

class VariableTableTest : public ::testing::Test {
protected:
    void SetUp() override { StartEngine(); }
};

TEST_F(VariableTableTest, StartsWithSevenVariablesAndTwoConstants) {
    const VariableTableData &table = Engine.VariableTable;
    EXPECT_EQ(table.Count, 9);
    // A name is padded with blanks to seven characters and closed by a comma, so a cell takes 8
    // characters and the nine entries 72.
    EXPECT_EQ(std::string(table.Keys),
              "x      ,y      ,z      ,t      ,u      ,v      ,w      ,pi     ,e      ,");
    for (int32_t slot = SlotX; slot <= SlotW; ++slot) {
        EXPECT_EQ(VariableValue(slot), 0.0);
        EXPECT_FALSE(table.ReadOnly[slot]);
    }
    // Comparing bit patterns makes even a difference in the last binary place fail.
    EXPECT_EQ(std::bit_cast<uint64_t>(VariableValue(SlotPi)), 0x400921FB54442D18u);
    EXPECT_EQ(std::bit_cast<uint64_t>(VariableValue(SlotE)), 0x4005BF0A8B145769u);
    EXPECT_TRUE(table.ReadOnly[SlotPi]);
    EXPECT_TRUE(table.ReadOnly[SlotE]);
    EXPECT_EQ(Engine.EvalStatus, 0);
    EXPECT_EQ(Engine.ErrorPosition, 0);
    EXPECT_EQ(Engine.RandomState, 0u);
}

TEST_F(VariableTableTest, FindsByFoldedSevenCharacterKey) {
    AddVariable("theta");
    AddVariable("abcdefg");
    struct Case {
        const char *name;
        int32_t slot;
    };
    // "thetaxyz" is cut to "thetaxy", which differs from the stored "theta  ", so it misses;
    // "abcdefgh" is cut to "abcdefg" and finds slot 10. A tab is not a blank and stays part of the
    // key.
    const Case cases[] = {
        {"x", SlotX}, {"X", SlotX}, {"x   ", SlotX},  {"PI", SlotPi},   {"e", SlotE},
        {"Theta", 9}, {"THETA", 9}, {"thetaxyz", -1}, {"abcdefgh", 10}, {"ABCDEFG", 10},
        {"q", -1},    {"", -1},     {"x\t", -1},      {"\xc3\x89", -1}, {"thet", -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FindVariable(c.name), c.slot) << c.name;
    }
}

TEST_F(VariableTableTest, OnlyLettersAToZAreFolded) {
    AddVariable("\xc3\x89t\xc3\xa9"); // non-ASCII bytes are kept as they are
    EXPECT_EQ(FindVariable("\xc3\x89t\xc3\xa9"), 9);
    EXPECT_EQ(FindVariable("\xc3\xa9t\xc3\xa9"), -1);
    EXPECT_EQ(FindVariable("\xc3\x89T\xc3\xa9"), 9);
}

TEST_F(VariableTableTest, RegisteringAKnownNameChangesNothing) {
    for (const char *name : {"x", "X", "PI", "e", "x      "}) {
        AddVariable(name);
        AddConstant(name, 42.0);
    }
    EXPECT_EQ(Engine.VariableTable.Count, 9);
    EXPECT_EQ(VariableValue(SlotX), 0.0);
    AddVariable("r");
    EXPECT_EQ(FindVariable("r"), 9);
    EXPECT_EQ(Engine.VariableTable.Count, 10);
}

TEST_F(VariableTableTest, FullTableRefusesMore) {
    // Starting at 9 makes each name carry its own slot number, so v31 must sit in slot 31.
    for (int i = 9; i < VariableCapacity; ++i) {
        std::string name = std::to_string(i);
        name.insert(0, 1, 'v');
        AddVariable(name);
    }
    ASSERT_EQ(Engine.VariableTable.Count, VariableCapacity);
    EXPECT_EQ(FindVariable("v31"), 31);
    EXPECT_EQ(VariableName(31), "v31");
    AddVariable("extra");
    AddConstant("other", 1.0);
    EXPECT_EQ(Engine.VariableTable.Count, VariableCapacity);
    EXPECT_EQ(FindVariable("extra"), -1);
    // A full length means that no cell holds an early terminator.
    EXPECT_EQ(std::strlen(Engine.VariableTable.Keys),
              static_cast<size_t>(VariableCapacity * VariableKeyCell));
}

TEST_F(VariableTableTest, SetVariableSkipsReadOnlyAndInvalidSlots) {
    SetVariable(SlotPi, 1.0);
    EXPECT_EQ(VariableValue(SlotPi), 3.141592653589793);
    SetVariable(SlotU, 2.5);
    EXPECT_EQ(VariableValue(SlotU), 2.5);
    AddConstant("k", 7.0);
    SetVariable(9, 8.0);
    EXPECT_EQ(VariableValue(9), 7.0);
    SetVariable(-1, 1.0); // outside the table: ignored, nothing written
    SetVariable(10, 1.0);
    SetVariable(1000, 1.0);
    // With ten entries, slot 10 is the first unused one: its raw value stays 0, while
    // VariableValue answers NaN for it.
    EXPECT_EQ(Engine.VariableTable.Values[10], 0.0);
    EXPECT_TRUE(std::isnan(VariableValue(10)));
}

TEST_F(VariableTableTest, NamesWithoutTrailingBlanks) {
    AddVariable("theta");
    EXPECT_EQ(VariableName(SlotX), "x");
    EXPECT_EQ(VariableName(SlotPi), "pi");
    EXPECT_EQ(VariableName(9), "theta");
    EXPECT_EQ(VariableName(10), "");
}

TEST_F(VariableTableTest, StartEngineStartsAfresh) {
    AddVariable("r");
    SetVariable(SlotX, 3.0);
    Engine.RandomState = 77;
    StartEngine();
    EXPECT_EQ(Engine.VariableTable.Count, 9);
    EXPECT_EQ(VariableValue(SlotX), 0.0);
    EXPECT_EQ(FindVariable("r"), -1);
    EXPECT_EQ(Engine.RandomState, 0u);
}

} // namespace
} // namespace morlaine
