/*
 * Exercises the channel list on its own, without a window: reading and writing cells, inserting,
 * deleting, moving the cursor and reporting changes. Row 0 holds the titles and entries start at
 * row 1, so row numbers run one ahead of entry positions. FillList builds the starting list from a
 * pattern in which "n" is a named entry and "b" a blank one. Names and addresses carry the
 * position in the pattern, so "nbn" gives c0, a blank and c2, and a test can tell which entry
 * ended up where.
 */
#include "channels/list/ChannelList.h"

#include <gtest/gtest.h>

#include "ListPattern.h"
#include "platform/Exception.h"

namespace {

QString NameAt(const ChannelList& list, int row) { return list.Cells(0, row); }

TEST(ChannelListTest, FreshListShowsOneBlankRow) {
  ChannelList list;
  list.SetTitleCaptions(QStringLiteral("Название канала"), QStringLiteral("URL адрес канала"));
  EXPECT_EQ(list.Count(), 1);
  // One more than Count, for the title row.
  EXPECT_EQ(list.RowCount(), 2);
  EXPECT_EQ(list.Row(), 1);
  EXPECT_TRUE(list.CurrentRowIsBlank());
  EXPECT_EQ(list.Cells(0, 1), "");
  EXPECT_EQ(list.Cells(1, 1), "");
  EXPECT_EQ(list.Cells(0, 0), QStringLiteral("Название канала"));
  EXPECT_EQ(list.Cells(1, 0), QStringLiteral("URL адрес канала"));
}

TEST(ChannelListTest, FirstInsertFillsTheBlankRowLaterOnesAppend) {
  ChannelList list;
  EXPECT_EQ(list.InsertRow("A", "u", true), 1);
  EXPECT_EQ(list.Count(), 1);
  // Row 1 is named by now, so the same call appends instead of filling.
  EXPECT_EQ(list.InsertRow("B", "v", true), 2);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.RowCount(), 3);
  EXPECT_EQ(list.Cells(0, 2), "B");
  EXPECT_EQ(list.Cells(1, 2), "v");
  // Appending leaves the cursor where it was, not on the new entry.
  EXPECT_EQ(list.Row(), 1);
}

// The ways a channel enters the list: filling a blank, appending, inserting before the cursor.
struct InsertPath {
  const char* label;
  const char* pattern;
  // Where the cursor stands before the insertion, which decides between filling a blank and
  // appending, or where to insert.
  int row;
  // True fills the current row if it is blank and otherwise adds at the end; false inserts before
  // the current row.
  bool append;
  // The name LandsWhereAimed inserts; a blank entry lands as a named one does.
  const char* name;
  int expectedRow;
  // The cursor keeps its row number: the entry it was on may have moved down.
  int expectedCursor;
  int expectedCount;
  // The entry below the new one afterwards; empty when there is none.
  const char* nameBelow;
};

void PrintTo(const InsertPath& path, std::ostream* out) { *out << path.label; }

class ChannelListInsertTest : public testing::TestWithParam<InsertPath> {};

// For "nn" with the cursor on row 2 and append off, X takes row 2 and c1 moves to row 3. The
// cursor still says 2, so it is now on X.
TEST_P(ChannelListInsertTest, LandsWhereAimedAndKeepsTheCursorsRowNumber) {
  const InsertPath& path = GetParam();
  ChannelList list;
  FillList(list, path.pattern, path.row);
  const QString name = QString::fromUtf8(path.name);
  EXPECT_EQ(list.InsertRow(name, name, path.append), path.expectedRow);
  EXPECT_EQ(list.Row(), path.expectedCursor);
  EXPECT_EQ(list.Count(), path.expectedCount);
  EXPECT_EQ(NameAt(list, path.expectedRow), name);
  // When the new entry is last, this reads a row past the end, which gives an empty string.
  EXPECT_EQ(NameAt(list, path.expectedRow + 1), path.nameBelow);
}

// Whichever way a channel enters the list, its name and address come back as given,
// "=" or not.
TEST_P(ChannelListInsertTest, NameAndAddressComeBackUnchanged) {
  const InsertPath& path = GetParam();
  // If name and address were joined with "=" and split at the first one, "a=b" with "u" would come
  // back as "a" and "b=u".
  const std::pair<QString, QString> channels[] = {
      {"a=b", "u"},
      {"Россия 24", "http://host/live?token=a1&x=y"},
      {"=", "=="},
  };
  for (const auto& [name, address] : channels) {
    // A new list per channel, since the insertion changes the starting position the path
    // describes.
    ChannelList list;
    FillList(list, path.pattern, path.row);
    EXPECT_EQ(list.InsertRow(name, address, path.append), path.expectedRow) << path.label;
    EXPECT_EQ(list.Cells(0, path.expectedRow), name) << path.label;
    EXPECT_EQ(list.Cells(1, path.expectedRow), address) << path.label;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ChannelListInsertTest,
    testing::Values(InsertPath{"FillFreshList", "b", 1, true, "X", 1, 1, 1, ""},
                    InsertPath{"FillBlankMidList", "nbn", 2, true, "X", 2, 2, 3, "c2"},
                    InsertPath{"Append", "nn", 1, true, "X", 3, 1, 3, ""},
                    // A named current row is neither filled nor left.
                    InsertPath{"AppendFromLastRow", "nn", 2, true, "", 3, 2, 3, ""},
                    InsertPath{"InsertBefore", "nn", 2, false, "X", 2, 2, 3, "c1"},
                    InsertPath{"InsertBeforeMidList", "nnnnn", 3, false, "X", 3, 3, 6, "c2"},
                    InsertPath{"IntoEmptyList", "", 1, false, "X", 1, 1, 1, ""}),
    [](const testing::TestParamInfo<InsertPath>& info) { return std::string(info.param.label); });

TEST(ChannelListTest, SettingACellChangesOnlyThatColumn) {
  ChannelList list;
  FillList(list, "nn");
  list.SetCells(0, 2, "x=y");
  EXPECT_EQ(list.Cells(0, 2), "x=y");
  EXPECT_EQ(list.Cells(1, 2), "u1");
  list.SetCells(1, 2, "a=b=c");
  EXPECT_EQ(list.Cells(0, 2), "x=y");
  EXPECT_EQ(list.Cells(1, 2), "a=b=c");
}

TEST(ChannelListTest, SettingACellPastTheLastEntryAddsOne) {
  ChannelList list;
  FillList(list, "n");
  // The row asked for is not kept: with one entry, row 5 becomes a new entry at row 2, and its
  // name stays empty.
  list.SetCells(1, 5, "addr");
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Cells(0, 2), "");
  EXPECT_EQ(list.Cells(1, 2), "addr");
}

TEST(ChannelListTest, CellsOutsideTheListAreEmpty) {
  ChannelList list;
  FillList(list, "nn");
  // With two entries the last row is 2, so row 3 is the first beyond it; column 2 and the negative
  // indexes lie outside as well.
  for (const auto& [column, row] : {std::pair{0, 3}, {1, 99}, {2, 1}, {-1, 1}, {0, -1}}) {
    EXPECT_EQ(list.Cells(column, row), "") << column << "," << row;
  }
}

TEST(ChannelListTest, DeletingTheOnlyEntryLeavesAnEmptyListWithAPlaceholderRow) {
  ChannelList list;
  FillList(list, "n");
  list.DeleteRow(1);
  EXPECT_EQ(list.Count(), 0);
  // The title row plus a placeholder that stands for no entry.
  EXPECT_EQ(list.RowCount(), 2);
  EXPECT_EQ(list.Row(), 1);
  EXPECT_EQ(list.Cells(0, 1), "");
  // The placeholder looks empty but is no blank entry, so there is nothing here to fill or delete.
  EXPECT_FALSE(list.CurrentRowIsBlank());
}

TEST(ChannelListTest, DeleteRowOutsideTheEntriesRaisesTheGridError) {
  // Row 1 of an empty list is the placeholder and row 0 the titles; neither can be deleted.
  const std::pair<const char*, int> cases[] = {{"", 1}, {"nn", 0}, {"nn", 3}, {"nn", -1}};
  for (const auto& [pattern, row] : cases) {
    ChannelList list;
    FillList(list, pattern);
    const int count = list.Count();
    try {
      list.DeleteRow(row);
      ADD_FAILURE() << "no error for row " << row << " of '" << pattern << "'";
    } catch (const EGridException& error) {
      EXPECT_EQ(error.Message(), "Grid index out of range");
    }
    EXPECT_EQ(list.Count(), count);
  }
}

TEST(ChannelListTest, CursorAfterADeleteStaysOnItsRowNumberWithinTheRows) {
  ChannelList list;
  FillList(list, "nnnn", 4);
  // Row 4 no longer exists, so the cursor steps back to 3. Deleting row 2 later needs no such
  // step: c2 moves up under the cursor.
  list.DeleteRow(4);
  EXPECT_EQ(list.Row(), 3);
  list.MoveCursor(2);
  list.DeleteRow(2);
  EXPECT_EQ(list.Row(), 2);
  EXPECT_EQ(NameAt(list, 2), "c2");
}

TEST(ChannelListTest, DeleteRowDuringADeleteDoesNothing) {
  ChannelList list;
  FillList(list, "nnnn");
  int nested = 0;
  // The handler runs while the outer deletion is still in progress. The inner call must return
  // quietly: if it deleted, the count would be lower, and if it reported, the handler would run
  // again.
  list.SetOnChanged([&] {
    ++nested;
    list.DeleteRow(1);
  });
  list.DeleteRow(2);
  EXPECT_EQ(nested, 1);
  EXPECT_EQ(list.Count(), 3);
}

TEST(ChannelListTest, DeleteGuardIsReleasedWhenAChangeHandlerThrows) {
  ChannelList list;
  FillList(list, "nnn");
  list.SetOnChanged([] { throw std::runtime_error("handler"); });
  // The entry is already gone when the handler throws, which is why three entries are down to one
  // after the second deletion.
  EXPECT_THROW(list.DeleteRow(1), std::runtime_error);
  list.SetOnChanged(nullptr);
  list.DeleteRow(1);
  EXPECT_EQ(list.Count(), 1);
}

// Leaving a blank row deletes it; the cursor lands on the entry it was aimed at.
struct LeaveCase {
  const char* pattern;
  int from;
  // Row number as it was before any blank is removed.
  int to;
  int expectedRow;
  const char* expectedName;
  int expectedCount;
};

class ChannelListLeaveBlankTest : public testing::TestWithParam<LeaveCase> {};

TEST_P(ChannelListLeaveBlankTest, LandsOnTheAimedEntry) {
  const LeaveCase& c = GetParam();
  ChannelList list;
  FillList(list, c.pattern, c.from);
  list.MoveCursor(c.to);
  EXPECT_EQ(list.Row(), c.expectedRow);
  EXPECT_EQ(NameAt(list, list.Row()), c.expectedName);
  EXPECT_EQ(list.Count(), c.expectedCount);
}

// In "nbbnn", a move from row 2 to row 5 aims at c4. Both blanks above it go, so c4 ends on row 3
// of three entries. Blanks below the target do not shift it.
INSTANTIATE_TEST_SUITE_P(
    Moves, ChannelListLeaveBlankTest,
    testing::Values(LeaveCase{"nbnnn", 2, 4, 3, "c3", 4},  // down past the blank
                    LeaveCase{"nnnbn", 4, 2, 2, "c1", 4},  // up: nothing shifts
                    LeaveCase{"nbbnn", 2, 5, 3, "c4", 3},  // a run of blanks goes
                    LeaveCase{"nnnbb", 5, 1, 1, "c0", 3},  // the last blank, then its neighbour
                    LeaveCase{"nbnbn", 2, 3, 2, "c2", 4},  // stops at the blank aimed at
                    LeaveCase{"nnbnn", 2, 4, 4, "c3", 5},  // from a named row: nothing goes
                    LeaveCase{"bn", 1, 1, 1, "", 2},       // staying put keeps the blank
                    LeaveCase{"b", 1, 9, 1, "", 1}));      // no other row to go to

TEST(ChannelListTest, EveryChangeIsReported) {
  ChannelList list;
  int changes = 0;
  list.SetOnChanged([&] { ++changes; });
  // Filling the blank reports the name and the address separately, which makes two; the other four
  // calls report once each, giving six.
  list.InsertRow("A", "u", true);  // two cells
  list.InsertRow("B", "v", true);
  list.MoveCursor(2);
  list.DeleteRow(2);
  list.SetTitleCaptions("n", "a");
  EXPECT_EQ(changes, 6);
}

}  // namespace
