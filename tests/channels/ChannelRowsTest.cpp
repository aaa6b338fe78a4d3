// The list's rows as channels: the channel a step up or down the list goes to (the one a TV
// remote's key chooses in full screen, and the ones kept ready beside the playing channel), and
// the row that holds a channel.

#include <gtest/gtest.h>

#include "channels/list/ChannelRows.h"
#include "support/TestWindow.h"

namespace {

struct StepCase {
  const char* label;
  Entries entries;  // rows 1 on; an empty address is a row without a channel
  int row;
  int direction;
  int expected;
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.label; }

const Entries kThree = {{"A", "http://a/"}, {"B", "http://b/"}, {"C", "http://c/"}};
const Entries kGaps = {{"A", "http://a/"}, {"", ""}, {"C", "http://c/"}, {"Пусто", ""}};

class ChannelRowAfterTest : public testing::TestWithParam<StepCase> {};

TEST_P(ChannelRowAfterTest, GoesToTheNearestChannelRoundTheList) {
  const StepCase& c = GetParam();
  TestWindow window;
  window.Fill(c.entries);
  EXPECT_EQ(ChannelRowAfter(window.List(), c.row, c.direction), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ChannelRowAfterTest,
    testing::Values(StepCase{"down", kThree, 2, 1, 3}, StepCase{"up", kThree, 2, -1, 1},
                    StepCase{"down from the last row", kThree, 3, 1, 1},
                    StepCase{"up from the first row", kThree, 1, -1, 3},
                    StepCase{"over a blank row", kGaps, 1, 1, 3},
                    StepCase{"over rows without an address, round", kGaps, 3, 1, 1},
                    StepCase{"up over them, round", kGaps, 1, -1, 3},
                    StepCase{"from a row without a channel", kGaps, 2, -1, 1},
                    StepCase{"the only channel", {{"A", "http://a/"}, {"B", ""}}, 1, 1, 1},
                    StepCase{"no channel at all", {{"A", ""}, {"B", ""}}, 1, -1, 0}),
    [](const testing::TestParamInfo<StepCase>& info) { return std::to_string(info.index); });

struct RowOfCase {
  const char* label;
  Entry channel;
  int likelyRow;
  int expected;
};

void PrintTo(const RowOfCase& c, std::ostream* os) { *os << c.label; }

// Two entries with the same address under other names, and one twice.
const Entries kTwins = {
    {"A", "http://a/"}, {"B", "http://a/"}, {"C", "http://c/"}, {"A", "http://a/"}};

class RowOfChannelTest : public testing::TestWithParam<RowOfCase> {};

TEST_P(RowOfChannelTest, FindsTheRowByNameAndAddressTheLikelyOneFirst) {
  const RowOfCase& c = GetParam();
  TestWindow window;
  window.Fill(kTwins);
  EXPECT_EQ(RowOfChannel(window.List(), c.channel.first, c.channel.second, c.likelyRow),
            c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Channels, RowOfChannelTest,
    testing::Values(RowOfCase{"the likely row", {"A", "http://a/"}, 4, 4},
                    RowOfCase{
                        "the first when the likely row holds another", {"A", "http://a/"}, 3, 1},
                    RowOfCase{"the name counts, not the address alone", {"B", "http://a/"}, 1, 2},
                    RowOfCase{"a likely row outside the list", {"C", "http://c/"}, 9, 3},
                    RowOfCase{"no row holds it", {"D", "http://a/"}, 1, 0},
                    RowOfCase{"an empty address is no channel", {"", ""}, 1, 0}),
    [](const testing::TestParamInfo<RowOfCase>& info) { return std::to_string(info.index); });

}  // namespace
