/*
 * Checks that a guide is told from other content by how it begins, with each sample text tried
 * four ways, in memory and from a file, plain and gzipped, all of which must give the same answer.
 */
#include <gtest/gtest.h>

#include <QByteArray>

#include "platform/guide/GuideContent.h"
#include "support/TempFolder.h"
#include "support/TestFiles.h"
#include "support/XmltvText.h"

namespace {

struct ContentCase {
  const char* label;
  QByteArray text;
  bool guide;
};

void PrintTo(const ContentCase& c, std::ostream* os) { *os << c.label; }

class GuideContentTest : public testing::TestWithParam<ContentCase> {};

TEST_P(GuideContentTest, TellsAGuidePlainOrGzip) {
  const TempFolder folder;
  const QByteArray packed = Gzipped(GetParam().text);
  WriteWholeFile(folder.File("g.gz"), packed);
  WriteWholeFile(folder.File("g.xml"), GetParam().text);
  EXPECT_EQ(StartsAsGuide(GetParam().text.toStdString()), GetParam().guide);
  EXPECT_EQ(StartsAsGuide(packed.toStdString()), GetParam().guide);
  EXPECT_EQ(FileHoldsGuide(folder.File("g.xml").toStdString()), GetParam().guide);
  EXPECT_EQ(FileHoldsGuide(folder.File("g.gz").toStdString()), GetParam().guide);
}

// The root element decides, and its name must be exactly tv: tvshows is refused although it starts
// with the same letters, and a playlist is refused although a tv tag follows on its second line.
// The second sample never closes its tv, so the start of a guide is enough.
INSTANTIATE_TEST_SUITE_P(
    Contents, GuideContentTest,
    testing::Values(
        ContentCase{"Bare", "<tv><channel id=\"a\"/></tv>", true},
        ContentCase{"WithDeclarationDoctypeAndComment",
                    "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n"
                    "<!-- made by a grabber -->\n<tv generator-info-name=\"g\">",
                    true},
        ContentCase{"OtherXml", "<?xml version=\"1.0\"?><tvshows/>", false},
        ContentCase{"Playlist", "#EXTM3U url-tvg=\"x\"\n<tv>", false},
        ContentCase{"Html", "<!DOCTYPE html><html>", false}, ContentCase{"Empty", "", false}),
    [](const testing::TestParamInfo<ContentCase>& info) { return info.param.label; });

}  // namespace
