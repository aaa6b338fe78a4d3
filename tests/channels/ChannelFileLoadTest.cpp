#include <gtest/gtest.h>

#include <optional>

#include "platform/ini/IniFile.h"
#include "support/TestFiles.h"
#include "support/TestWindow.h"

namespace {

const Entries kBlankList{{"", ""}};

struct LoadCase {
  const char* name;
  std::optional<const char*> file;  // none: there is no config.ini
  Entries entries;
};

void PrintTo(const LoadCase& testCase, std::ostream* out) { *out << testCase.name; }

class ChannelFileLoad : public testing::Test {
 protected:
  void Load(const std::optional<QByteArray>& file) {
    if (file) WriteWholeFile(folder_.File("config.ini"), *file);
    window_.Form().LoadIniFiles();
  }

  TempFolder folder_;
  TestWindow window_{folder_.Path()};
};

class ChannelFileLoadTest : public ChannelFileLoad, public testing::WithParamInterface<LoadCase> {};

TEST_P(ChannelFileLoadTest, FillsListFromFile) {
  Load(GetParam().file ? std::optional<QByteArray>(*GetParam().file) : std::nullopt);
  ASSERT_NE(ChannelFile, nullptr);
  EXPECT_EQ(ChannelFile->FileName(), folder_.File("config.ini"));
  EXPECT_EQ(window_.ListEntries(), GetParam().entries);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ChannelFileLoadTest,
    testing::Values(
        LoadCase{"NoFile", std::nullopt, kBlankList},
        LoadCase{"Three",
                 "[RowCount]\nCount=4\n[Channel]\nName1=A\nUrl1=u\nName2=B\nUrl2=v\n"
                 "Name3=C\nUrl3=w\n",
                 {{"A", "u"}, {"B", "v"}, {"C", "w"}}},
        LoadCase{"CountOne", "[RowCount]\nCount=1\n[Channel]\nName1=A\nUrl1=u\n", kBlankList},
        LoadCase{"CountZero", "[RowCount]\nCount=0\n[Channel]\nName1=A\nUrl1=u\n", kBlankList},
        LoadCase{"CountNegative", "[RowCount]\nCount=-4\n[Channel]\nName1=A\nUrl1=u\n", kBlankList},
        LoadCase{"CountNoNumber", "[RowCount]\nCount=four\n[Channel]\nName1=A\nUrl1=u\n",
                 kBlankList},
        LoadCase{"Count3a", "[RowCount]\nCount=3a\n[Channel]\nName1=A\nUrl1=u\n", kBlankList},
        // Each missing pair appends a blank entry.
        LoadCase{"CountBeyondPairs",
                 "[RowCount]\nCount=6\n[Channel]\nName1=A\nUrl1=u\n"
                 "Name2=B\nUrl2=v\n",
                 {{"A", "u"}, {"B", "v"}, {"", ""}, {"", ""}, {"", ""}}},
        // Every missing pair fills the still blank first entry again.
        LoadCase{"CountWithoutPairs", "[RowCount]\nCount=5\n", kBlankList},
        LoadCase{"CountBeyondABlankFirstPair",
                 "[RowCount]\nCount=5\n[Channel]\nName1=\nUrl1=\nName2=B\nUrl2=v\n",
                 {{"B", "v"}, {"", ""}, {"", ""}}},
        LoadCase{"FirstPairBlank",
                 "[RowCount]\nCount=3\n[Channel]\nName1=\nUrl1=\nName2=B\n"
                 "Url2=v\n",
                 {{"B", "v"}}},
        LoadCase{"LaterPairBlank",
                 "[RowCount]\nCount=4\n[Channel]\nName1=A\nUrl1=u\nName2=\n"
                 "Url2=\nName3=C\nUrl3=w\n",
                 {{"A", "u"}, {"", ""}, {"C", "w"}}},
        LoadCase{"MissingPairInside",
                 "[RowCount]\nCount=4\n[Channel]\nName1=A\nUrl1=u\n"
                 "Name3=C\nUrl3=w\n",
                 {{"A", "u"}, {"", ""}, {"C", "w"}}},
        LoadCase{"AddressOnly",
                 "[RowCount]\nCount=3\n[Channel]\nName1=A\nUrl1=u\nUrl2=v\n",
                 {{"A", "u"}, {"", "v"}}},
        LoadCase{
            "KeysInAnyCase", "[rowcount]\ncount=2\n[CHANNEL]\nNAME1=A\nurl1=u\n", {{"A", "u"}}},
        // Name02 is not the key the load asks for: pair 2 is missing.
        LoadCase{"LeadingZeroKey",
                 "[RowCount]\nCount=3\n[Channel]\nName1=A\nUrl1=u\n"
                 "Name02=X\nUrl02=x\n",
                 {{"A", "u"}, {"", ""}}},
        // A name is kept whole, "=" and all.
        LoadCase{"EqualsInNames",
                 "[RowCount]\nCount=3\n[Channel]\nName1=a=b\nUrl1=u\n"
                 "Name2=c=d=e\nUrl2=v=w\n",
                 {{"a=b", "u"}, {"c=d=e", "v=w"}}},
        LoadCase{"HugeCountWithoutPairs", "[RowCount]\nCount=2147483647\n", kBlankList}),
    [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

using ChannelFileLoadCountTest = ChannelFileLoad;

TEST_F(ChannelFileLoadCountTest, HexadecimalCountsAreRead) {
  for (const char* count : {"0x4", "$4", "0X4", "x4"}) {
    SCOPED_TRACE(count);
    TestWindow window(folder_.Path());
    WriteWholeFile(folder_.File("config.ini"),
                   QByteArray("[Channel]\nName1=A\nUrl1=u\nName2=B\nUrl2=v\nName3=C\nUrl3=w\n"
                              "[RowCount]\nCount=") +
                       count);
    window.Form().LoadIniFiles();
    EXPECT_EQ(window.ListEntries(), (Entries{{"A", "u"}, {"B", "v"}, {"C", "w"}}));
  }
}

// The blank entries of missing pairs and the count the next save writes.
TEST_F(ChannelFileLoadCountTest, ACountBeyondThePairsIsKeptByTheSave) {
  Load("[RowCount]\nCount=6\n[Channel]\nName1=A\nUrl1=u\nName2=B\nUrl2=v\n");
  ASSERT_EQ(window_.List().RowCount(), 6);
  window_.Form().SaveIniFiles();
  EXPECT_EQ(TIniFile(folder_.File("config.ini")).ReadInteger("RowCount", "Count", 0), 6);
}

// However large a hand-edited count, missing pairs make the list no longer than 200,000
// entries.
TEST_F(ChannelFileLoadCountTest, MissingPairsFillTheListUpToItsBound) {
  Load("[RowCount]\nCount=2147483647\n[Channel]\nName1=A\nUrl1=u\nName2=B\nUrl2=v\n");
  ASSERT_EQ(window_.List().RowCount(), 200'001);
  EXPECT_EQ(window_.List().Cells(0, 2), QStringLiteral("B"));
  EXPECT_EQ(window_.List().Cells(0, 200'000), QString());
}

// Stored pairs beyond the bound are loaded up to the highest of them; a key the load does not
// ask for (a leading zero) does not stretch the bound.
TEST_F(ChannelFileLoadCountTest, StoredPairsBeyondTheBoundAreLoaded) {
  Load(
      "[RowCount]\nCount=2147483647\n[Channel]\nName1=A\nUrl1=u\nName250000=Z\n"
      "Name0300000=X\n");
  ASSERT_EQ(window_.List().RowCount(), 250'001);
  EXPECT_EQ(window_.List().Cells(0, 250'000), QStringLiteral("Z"));
}

TEST_F(ChannelFileLoadCountTest, StrayKeyFarOutIsBoundedByCap) {
  Load("[RowCount]\nCount=2147483647\n[Channel]\nName1=A\nUrl1=u\nName999999999=x\n");
  // A million passes: the first fills the blank entry, each later one appends a blank entry.
  ASSERT_EQ(window_.List().RowCount(), 1'000'001);
  EXPECT_EQ(window_.List().Cells(0, 1), QStringLiteral("A"));
  EXPECT_EQ(window_.List().Cells(0, 1'000'000), QString());
}

}  // namespace
