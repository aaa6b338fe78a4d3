// The channel a step up or down the list goes to: the one a TV remote's key chooses in full
// screen, and the ones kept ready beside the playing channel.

#include <gtest/gtest.h>

#include "app/ChannelSwitch.h"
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

}  // namespace
