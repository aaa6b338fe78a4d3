/*
 * Tests the reading of XMLTV, first its time format alone and then whole guides. Each guide is
 * written to a temporary file and read from there, while a sink gathers the channels and
 * programmes that the reader hands over; the outcome tells separately whether the reading
 * succeeded. Both have to be looked at, because programmes handed over before an error stay with
 * the sink. The later tests fix what is cut, what is skipped and what makes a whole guide fail.
 */
#include <gtest/gtest.h>

#include <QByteArray>

#include "platform/guide/XmltvReader.h"
#include "platform/guide/XmltvTime.h"
#include "support/TempFolder.h"
#include "support/TestFiles.h"

namespace {

struct TimeCase {
  const char* text;
  // Seconds since the start of 1970 in UTC; nullopt means the text must be refused rather than
  // read as some default time.
  std::optional<std::int64_t> expected;
};

void PrintTo(const TimeCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class XmltvTimeTest : public testing::TestWithParam<TimeCase> {};

TEST_P(XmltvTimeTest, ReadsTheTimeInItsZone) {
  EXPECT_EQ(ParseXmltvTime(GetParam().text), GetParam().expected);
}

// 2026-06-01 12:00:00 UTC
constexpr std::int64_t kNoon = 1'780'315'200;

// The offset is taken off the local time, so 15:00 +0300 and 07:30 -0430 are both 12:00 UTC.
// Without a zone the time is UTC, missing seconds are zero, and a date alone is midnight, 43,200 s
// before noon. Incomplete fields are refused, such as 13 digits or an offset without minutes, and
// so is the zone name MSK. 29 February passes in 2024 but not in 2023.
INSTANTIATE_TEST_SUITE_P(
    Times, XmltvTimeTest,
    testing::Values(TimeCase{"20260601120000 +0000", kNoon},
                    TimeCase{"20260601150000 +0300", kNoon},
                    TimeCase{"20260601073000 -0430", kNoon}, TimeCase{"20260601120000", kNoon},
                    TimeCase{"202606011200", kNoon}, TimeCase{"20260601120000Z", kNoon},
                    TimeCase{" 20260601120000 UTC ", kNoon}, TimeCase{"20260601", kNoon - 43'200},
                    TimeCase{"20240229000000 +0000", 1'709'164'800},
                    TimeCase{"20230229000000 +0000", std::nullopt},
                    TimeCase{"20261301000000 +0000", std::nullopt},
                    TimeCase{"20260601250000 +0000", std::nullopt},
                    TimeCase{"20260601120000 +9900", std::nullopt},
                    TimeCase{"20260601120000 +03", std::nullopt},
                    TimeCase{"2026060112000", std::nullopt}, TimeCase{"tomorrow", std::nullopt},
                    TimeCase{"", std::nullopt}, TimeCase{"20260601120000 MSK", std::nullopt}));

// What a guide gave the reader.
class Collected : public XmltvSink {
 public:
  void Channel(const XmltvChannel& channel) override { channels.push_back(channel); }
  void Programme(const XmltvProgramme& programme) override { programmes.push_back(programme); }
  std::vector<XmltvChannel> channels;
  std::vector<XmltvProgramme> programmes;
};

XmltvOutcome Read(const QByteArray& guide, Collected& collected) {
  const TempFolder folder;
  const QString path = folder.File("guide.xml");
  WriteWholeFile(path, guide);
  // The flag stays false, so a reading that fails here does so because of the guide and not
  // because it was cancelled.
  const std::atomic<bool> cancel{false};
  return ReadXmltvFile(path.toStdString(), collected, cancel);
}

// Valid in every field: placed after something doubtful, it shows that the reader got past that
// and went on.
const QByteArray kGoodProgramme =
    "<programme start=\"20260601120000 +0000\" stop=\"20260601130000 +0000\" channel=\"a\">"
    "<title>Good</title></programme>";

// A programme keeps only its first title and description, while a channel keeps both display names
// in their order. The escaped ampersand reaches the sink as a plain one.
TEST(XmltvReaderTest, ReadsChannelsAndProgrammesWithTheFirstTitleAndDescription) {
  Collected collected;
  const XmltvOutcome outcome = Read(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n"
      "<tv generator-info-name=\"x\"><channel id=\"first.ru\"><display-name lang=\"ru\">Первый "
      "канал</display-name><display-name>Channel One</display-name><icon src=\"http://l/1.png\"/>"
      "</channel><programme start=\"20260601150000 +0300\" stop=\"20260601160000 +0300\" "
      "channel=\"first.ru\"><title lang=\"ru\">Новости &amp; погода</title><title "
      "lang=\"en\">News</title><desc>Описание</desc><category>news</category></programme></tv>",
      collected);
  ASSERT_TRUE(outcome.read) << outcome.error;
  ASSERT_EQ(collected.channels.size(), 1u);
  EXPECT_EQ(collected.channels[0].id, "first.ru");
  EXPECT_EQ(collected.channels[0].displayNames,
            (std::vector<std::string>{"Первый канал", "Channel One"}));
  ASSERT_EQ(collected.programmes.size(), 1u);
  EXPECT_EQ(collected.programmes[0].start, kNoon);
  EXPECT_EQ(collected.programmes[0].stop, kNoon + 3600);
  EXPECT_EQ(collected.programmes[0].title, "Новости & погода");
  EXPECT_EQ(collected.programmes[0].description, "Описание");
}

TEST(XmltvReaderTest, ALongTitleIsCutAtACharacter) {
  Collected collected;
  // The limit counts bytes, not characters: ж takes two bytes in UTF-8, so this title has 2000 of
  // them, and the cut must not fall inside a pair.
  const QByteArray title = QString(1000, QChar(u'ж')).toUtf8();
  ASSERT_TRUE(Read("<tv><programme start=\"20260601120000\" channel=\"a\"><title>" + title +
                       "</title></programme></tv>",
                   collected)
                  .read);
  ASSERT_EQ(collected.programmes.size(), 1u);
  EXPECT_EQ(collected.programmes[0].title.size(), kMaxXmltvTitleBytes);
  // A programme without a stop is still handed over, with 0 in its place, so a sink must not take
  // 0 for a real time.
  EXPECT_EQ(collected.programmes[0].stop, 0);
}

// Hostile or broken guides: each gets a clear outcome, what the reader could trust and nothing
// more.
struct HostileCase {
  const char* label;
  QByteArray guide;
  bool read;
  // How many programmes reach the sink, which can be more than none even when `read` is false:
  // CutShort fails after handing over one.
  std::size_t programmes;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.label; }

// The elements are closed again before the good programme, so it arrives only if the reader gets
// through all of them. With tv as level 1, a depth of kMaxXmltvDepth - 2 puts the innermost x at
// level kMaxXmltvDepth - 1.
QByteArray Nested(int depth) {
  return "<tv>" + QByteArray("<x>").repeated(depth) + QByteArray("</x>").repeated(depth) +
         kGoodProgramme + "</tv>";
}

// Each entity after e0 holds ten references to the one before it, so e9 stands for a billion
// copies of a three-letter word, about 3 GB, out of less than a kilobyte of text.
QByteArray EntityBomb() {
  QByteArray doctype = "<!DOCTYPE tv [<!ENTITY e0 \"lol\">";
  for (int i = 1; i < 10; ++i) {
    doctype += "<!ENTITY e" + QByteArray::number(i) + " \"" +
               QByteArray("&e" + QByteArray::number(i - 1) + ";").repeated(10) + "\">";
  }
  return doctype +
         "]><tv><programme start=\"20260601120000\" channel=\"a\"><title>&e9;</title>"
         "</programme></tv>";
}

class XmltvHostileTest : public testing::TestWithParam<HostileCase> {};

TEST_P(XmltvHostileTest, GetsAClearOutcome) {
  Collected collected;
  const XmltvOutcome outcome = Read(GetParam().guide, collected);
  EXPECT_EQ(outcome.read, GetParam().read) << outcome.error;
  // An error text must come exactly when the reading failed, so an empty one means success.
  EXPECT_EQ(outcome.error.empty(), GetParam().read);
  EXPECT_EQ(collected.programmes.size(), GetParam().programmes);
}

// Naming an external DTD is accepted, but using an external entity fails the guide. Size is judged
// by place: an attribute of 100 MB fails the guide, while a description of that size is cut and
// its programme kept, even without a title. A bad programme is only skipped: of the eight in
// BadAndMissingTimesAreSkipped just the last arrives. A stop that is unreadable, or not later than
// the start, drops its programme, although a missing one does not.
INSTANTIATE_TEST_SUITE_P(
    Guides, XmltvHostileTest,
    testing::Values(
        HostileCase{"EntityBomb", EntityBomb(), false, 0},
        HostileCase{"ExternalEntity",
                    "<!DOCTYPE tv [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><tv><programme "
                    "start=\"20260601120000\" channel=\"a\"><title>&x;</title></programme></tv>",
                    false, 0},
        HostileCase{
            "ExternalDtdIsNotFetched",
            "<!DOCTYPE tv SYSTEM \"http://127.0.0.1:1/xmltv.dtd\"><tv>" + kGoodProgramme + "</tv>",
            true, 1},
        HostileCase{"ParameterEntity",
                    "<!DOCTYPE tv [<!ENTITY % p SYSTEM \"http://127.0.0.1:1/p\"> %p;]><tv></tv>",
                    false, 0},
        HostileCase{"DeepNesting", Nested(100'000), false, 0},
        HostileCase{"NestingWithinTheBound", Nested(kMaxXmltvDepth - 2), true, 1},
        HostileCase{"HundredMegabyteAttribute",
                    "<tv><programme start=\"20260601120000\" channel=\"" +
                        QByteArray(qsizetype{100} * 1024 * 1024, 'a') +
                        "\"><title>t</title></programme></tv>",
                    false, 0},
        HostileCase{"HundredMegabyteTextIsCut",
                    "<tv><programme start=\"20260601120000\" channel=\"a\"><desc>" +
                        QByteArray(qsizetype{100} * 1024 * 1024, 'd') + "</desc></programme></tv>",
                    true, 1},
        HostileCase{"BadAndMissingTimesAreSkipped",
                    "<tv>"
                    "<programme start=\"soon\" channel=\"a\"><title>x</title></programme>"
                    "<programme channel=\"a\"><title>x</title></programme>"
                    "<programme start=\"20260601120000\" stop=\"later\" channel=\"a\"/>"
                    "<programme start=\"20260601120000\" stop=\"20260601110000\" channel=\"a\"/>"
                    "<programme start=\"20260601120000\" stop=\"20260601120000\" channel=\"a\"/>"
                    "<programme start=\"20261401120000\" channel=\"a\"/>"
                    "<programme start=\"20260601120000\"><title>no channel</title></programme>" +
                        kGoodProgramme + "</tv>",
                    true, 1},
        HostileCase{"NotAGuide", "<html><body>404</body></html>", false, 0},
        HostileCase{"NotXml", "#EXTM3U\nhttp://h.example/1.ts\n", false, 0},
        HostileCase{"Empty", "", false, 0},
        HostileCase{"CutShort", "<tv>" + kGoodProgramme + "<programme start=\"2026", false, 1}),
    [](const testing::TestParamInfo<HostileCase>& info) { return info.param.label; });

}  // namespace
