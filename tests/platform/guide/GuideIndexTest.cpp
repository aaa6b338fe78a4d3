/*
 * Tests the way from a guide's XML to an index that can be searched. The reader feeds a guide file
 * to a builder, and once the builder has finished, the index is opened from its own file and asked
 * for channels and programmes. The builder has to know the list's ids and names before the reading
 * starts, since it keeps only the channels they match. Times are laid out around one fixed moment,
 * so no result depends on the clock.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>

#include "platform/guide/GuideIndex.h"
#include "platform/guide/GuideIndexBuilder.h"
#include "platform/guide/GuideNames.h"
#include "platform/guide/XmltvTime.h"
#include "support/TempFolder.h"
#include "support/TestFiles.h"

namespace {

// Noon UTC on 1 June 2026, the moment for which each index here is built; kNow + 3600 below is
// therefore 13:00 UTC.
const std::int64_t kNow = *ParseXmltvTime("20260601120000 +0000");

// An empty `stop` leaves the attribute out, which makes the programme open-ended. The description
// is derived from the title, so a test can tell that both came from the same programme.
QByteArray Programme(const char* channel, const char* start, const char* stop, const char* title) {
  QByteArray programme =
      QByteArray("<programme channel=\"") + channel + "\" start=\"" + start + '"';
  if (*stop != '\0') programme += QByteArray(" stop=\"") + stop + '"';
  return programme + "><title>" + title + "</title><desc>about " + title + "</desc></programme>";
}

// In UTC the programmes of first.ru run from 11:00, 12:00 and 13:00, an hour each and without a
// gap; the second start is written as 15:00 +0300 so that its zone has to be applied. Those of ntv
// start at 11:30 and 12:30 and have no stop.
const QByteArray kGuide =
    "<tv>"
    "<channel id=\"first.ru\"><display-name>Первый канал</display-name></channel>"
    "<channel id=\"ntv\"><display-name>НТВ HD</display-name><display-name>NTV</display-name>"
    "</channel>"
    "<channel id=\"other\"><display-name>Other</display-name></channel>" +
    Programme("first.ru", "20260601110000 +0000", "20260601120000 +0000", "Утро") +
    Programme("first.ru", "20260601150000 +0300", "20260601130000 +0000", "Новости") +
    Programme("first.ru", "20260601130000 +0000", "20260601140000 +0000", "Кино") +
    Programme("ntv", "20260601113000 +0000", "", "Open") +
    Programme("ntv", "20260601123000 +0000", "", "Last open") +
    Programme("other", "20260601120000 +0000", "20260601130000 +0000", "Not kept") + "</tv>";

class GuideIndexTest : public testing::Test {
 protected:
  // Reads `guide` into an index for a list that names the channels `wanted`.
  std::unique_ptr<GuideIndex> Built(const QByteArray& guide, GuideWanted wanted) {
    WriteWholeFile(folder_.File("guide.xml"), guide);
    GuideIndexBuilder builder(IndexPath(), std::move(wanted), kNow);
    const std::atomic<bool> cancel{false};
    // The steps are checked with EXPECT because ASSERT returns without a value and so does not
    // compile in a function that returns a pointer. After a failed step the code still goes on to
    // Open, so callers assert the result themselves.
    EXPECT_TRUE(ReadXmltvFile(folder_.File("guide.xml").toStdString(), builder, cancel).read);
    EXPECT_TRUE(builder.Finish());
    return GuideIndex::Open(IndexPath());
  }

  QString IndexPath() const { return folder_.File("guide.index"); }

  static GuideWanted ListOf(std::vector<std::string> ids, const std::vector<QString>& names) {
    GuideWanted wanted{{ids.begin(), ids.end()}, {}};
    // The wanted set holds names in their folded form, whereas ChannelFor is given them as the
    // list writes them.
    for (const QString& name : names) wanted.names.insert(FoldedGuideName(name));
    return wanted;
  }

  static std::vector<QString> Titles(const GuideIndex& index, int channel) {
    std::vector<QString> titles;
    titles.reserve(static_cast<std::size_t>(index.ProgrammeCount(channel)));
    for (int i = 0; i < index.ProgrammeCount(channel); ++i)
      titles.push_back(index.Programme(channel, i).title);
    return titles;
  }

  TempFolder folder_;
};

TEST_F(GuideIndexTest, KeepsOnlyTheListsChannelsInOrderOfStartWithOverlapsCut) {
  // first.ru is wanted by its id and ntv by a name alone, so both ways of keeping a channel are
  // covered; the third channel is wanted by neither and must not be found at the end.
  const auto index = Built(kGuide, ListOf({"first.ru"}, {QStringLiteral("ntv")}));
  ASSERT_TRUE(index);
  EXPECT_EQ(index->BuiltAt(), kNow);
  const std::optional<int> first = index->ChannelFor("first.ru", {});
  ASSERT_TRUE(first);
  EXPECT_EQ(Titles(*index, *first),
            (std::vector<QString>{QStringLiteral("Утро"), QStringLiteral("Новости"),
                                  QStringLiteral("Кино")}));
  // Новости ran to 13:00 in the guide but Кино starts at 13:00; both were given in other zones.
  const GuideProgramme news = index->Programme(*first, 1);
  EXPECT_EQ(news.start, kNow);
  EXPECT_EQ(news.stop, kNow + 3600);
  EXPECT_EQ(news.description, QStringLiteral("about Новости"));
  const std::optional<int> ntv = index->ChannelFor({}, {QStringLiteral("NTV")});
  ASSERT_TRUE(ntv);
  // The open programme ends where the next starts; the last open one is dropped.
  ASSERT_EQ(Titles(*index, *ntv), std::vector<QString>{"Open"});
  // The next programme of ntv starts at 12:30, which is 1800 s after kNow.
  EXPECT_EQ(index->Programme(*ntv, 0).stop, kNow + 1800);
  EXPECT_FALSE(index->ChannelFor("other", {QStringLiteral("Other")}));
}

// The result is the position of the programme that is running, or of the one to come if none has
// started. A programme no longer counts at its own stop: at 12:00 Утро is over and the result is
// 1. At 14:00 Кино is over too and the result is 3, the number of programmes, so a caller must
// compare it with ProgrammeCount before using it as a position.
TEST_F(GuideIndexTest, NowAndNextAreFoundByTime) {
  const auto index = Built(kGuide, ListOf({"first.ru"}, {}));
  ASSERT_TRUE(index);
  const int first = *index->ChannelFor("first.ru", {});
  EXPECT_EQ(index->ProgrammeAt(first, kNow - 7200), 0);  // before all: the first is next
  EXPECT_EQ(index->ProgrammeAt(first, kNow - 1), 0);
  EXPECT_EQ(index->ProgrammeAt(first, kNow), 1);
  EXPECT_EQ(index->ProgrammeAt(first, kNow + 5400), 2);
  EXPECT_EQ(index->ProgrammeAt(first, kNow + 7200), 3);  // after all
}

// The window runs from 12:00 on 31 May to 12:00 on 8 June, and a programme that crosses either
// bound is kept: Yesterday starts an hour before the first bound but ends an hour after it, and "A
// week on" crosses the last one in the same way. The dropped ones lie wholly outside, each an hour
// away from its bound.
TEST_F(GuideIndexTest, KeepsOneDayBackToSevenDaysAhead) {
  const QByteArray guide = "<tv>" + Programme("a", "20260530120000", "20260531110000", "Too old") +
                           Programme("a", "20260531110000", "20260531130000", "Yesterday") +
                           Programme("a", "20260608110000", "20260608130000", "A week on") +
                           Programme("a", "20260608130000", "20260608140000", "Too far") + "</tv>";
  const auto index = Built(guide, ListOf({"a"}, {}));
  ASSERT_TRUE(index);
  EXPECT_EQ(Titles(*index, *index->ChannelFor("a", {})),
            (std::vector<QString>{"Yesterday", "A week on"}));
}

// How a list's channel finds its guide channel: by its guide id, else by its names.
struct MatchCase {
  const char* label;
  const char* guideId;
  std::vector<QString> names;
  const char* expected;  // the guide channel's id, or empty for none
};

void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.label; }

// WithParamInterface is used because GuideIndexTest already derives from testing::Test;
// TestWithParam would bring in that base a second time.
class GuideMatchTest : public GuideIndexTest, public testing::WithParamInterface<MatchCase> {};

// Each channel's only programme is titled with the channel's id, so the title read back tells
// which channel was found. The builder and the lookup get the same id and names, so a case passes
// only if the channel was both kept and found.
TEST_P(GuideMatchTest, FindsTheGuidesChannel) {
  const QByteArray guide =
      "<tv><channel id=\"first.ru\"><display-name>Первый канал</display-name></channel>"
      "<channel id=\"ntv\"><display-name>НТВ HD</display-name></channel>"
      "<channel id=\"tnt4\"><display-name>ТНТ4</display-name></channel>"
      "<channel id=\"rtd\"><display-name>RT Documentary</display-name></channel>" +
      Programme("first.ru", "20260601120000", "20260601130000", "first.ru") +
      Programme("ntv", "20260601120000", "20260601130000", "ntv") +
      Programme("tnt4", "20260601120000", "20260601130000", "tnt4") +
      Programme("rtd", "20260601120000", "20260601130000", "rtd") + "</tv>";
  const MatchCase& c = GetParam();
  GuideWanted wanted = ListOf({c.guideId}, c.names);
  const auto index = Built(guide, std::move(wanted));
  // A list that matches no channel still gives an index that opens; the absence shows in the
  // lookup, not in Open.
  ASSERT_TRUE(index);
  const std::optional<int> channel = index->ChannelFor(c.guideId, c.names);
  if (*c.expected == '\0') {
    EXPECT_FALSE(channel);
    return;
  }
  ASSERT_TRUE(channel);
  EXPECT_EQ(index->Programme(*channel, 0).title, c.expected);
}

// Case, extra spaces and a quality word at the end do not count, on either side: НТВ 4K finds НТВ
// HD. ТНТ must not find ТНТ4, since the digit belongs to the name. In IdWinsOverName the list
// wants ntv by id and first.ru by name, and the id decides.
INSTANTIATE_TEST_SUITE_P(
    Channels, GuideMatchTest,
    testing::Values(
        MatchCase{"ById", "ntv", {QStringLiteral("Something else")}, "ntv"},
        MatchCase{"IdWinsOverName", "ntv", {QStringLiteral("Первый канал")}, "ntv"},
        MatchCase{"UnknownIdFallsBackToName", "nope", {QStringLiteral("Первый канал")}, "first.ru"},
        MatchCase{
            "NameInOtherCaseAndSpacing", "", {QStringLiteral("  ПЕРВЫЙ   Канал ")}, "first.ru"},
        MatchCase{
            "TrailingQualityWordOfTheList", "", {QStringLiteral("Первый канал FHD")}, "first.ru"},
        MatchCase{"TrailingQualityWordOfTheGuide", "", {QStringLiteral("нтв")}, "ntv"},
        MatchCase{"OtherQualityWords", "", {QStringLiteral("НТВ 4K")}, "ntv"},
        MatchCase{"UhdToo", "", {QStringLiteral("RT documentary UHD")}, "rtd"},
        MatchCase{"ADigitIsNoQualityWord", "", {QStringLiteral("ТНТ")}, ""},
        MatchCase{"QualityWordOnlyAsAWord", "", {QStringLiteral("ТНТ4")}, "tnt4"},
        MatchCase{"LaterNameWhenTheFirstIsUnknown",
                  "",
                  {QStringLiteral("Первый HD (tvg-name)"), QStringLiteral("НТВ")},
                  "ntv"},
        MatchCase{"NoMatch", "", {QStringLiteral("Россия 1")}, ""}),
    [](const testing::TestParamInfo<MatchCase>& info) { return info.param.label; });

TEST_F(GuideIndexTest, AFileThatIsNotAWholeIndexIsNone) {
  // The opened index is a temporary that is destroyed at the end of this statement, before its
  // file is overwritten below.
  ASSERT_TRUE(Built(kGuide, ListOf({"first.ru"}, {})));
  const QByteArray whole = ReadWholeFile(IndexPath());
  // Each copy is broken in its own way: no bytes, half of them, one byte short, other first four
  // bytes, and the right length filled with 0xff, which shows that a fitting size is not enough.
  for (const QByteArray& broken :
       {QByteArray(), whole.left(whole.size() / 2), whole.left(whole.size() - 1),
        QByteArray(whole).replace(0, 4, "XXXX"), QByteArray(whole.size(), '\xff')}) {
    WriteWholeFile(IndexPath(), broken);
    EXPECT_FALSE(GuideIndex::Open(IndexPath()));
  }
  EXPECT_FALSE(GuideIndex::Open(folder_.File("missing.index")));
}

}  // namespace
