/*
 * Writes a channel file by hand, runs the form's load and save over it, and checks the global
 * GuideAddresses in between and the file's bytes afterwards. GuideAddresses belongs to the whole
 * process, so the fixture empties it before and after each test.
 */
#include <gtest/gtest.h>

#include "channels/GuideSettings.h"
#include "support/TestFiles.h"
#include "support/TestWindow.h"

namespace {

// The guides' addresses, between runs in a section of the channel file of their own.
class GuideSettingsTest : public testing::Test {
 protected:
  GuideSettingsTest() { GuideAddresses.clear(); }
  ~GuideSettingsTest() override { GuideAddresses.clear(); }

  QString ConfigPath() const { return folder_.File("config.ini"); }

  void Run(const std::function<void()>& meanwhile) {
    TestWindow window(folder_.Path());
    window.Form().LoadIniFiles();
    meanwhile();
    window.Form().SaveIniFiles();
  }

  TempFolder folder_;
};

const QByteArray kChannels = "[RowCount]\nCount=3\n[Channel]\nName1=A\nUrl1=u\nName2=B\nUrl2=v\n";

TEST_F(GuideSettingsTest, AFileWithoutGuidesGetsNoSection) {
  WriteWholeFile(ConfigPath(), kChannels);
  Run([] { EXPECT_TRUE(GuideAddresses.isEmpty()); });
  EXPECT_FALSE(ReadWholeFile(ConfigPath()).contains("[Guide]"));
}

TEST_F(GuideSettingsTest, AddedGuidesAreWrittenOnceEachInTheirOwnSection) {
  WriteWholeFile(ConfigPath(), kChannels);
  Run([] {
    // Five addresses go in and two come back: the repeat, the lone space and the empty string are
    // dropped, and the order given is kept.
    EXPECT_EQ(AddGuideAddresses({"http://g.example/a.xml.gz", "/srv/guide.xml",
                                 "http://g.example/a.xml.gz", " ", ""}),
              (QStringList{"http://g.example/a.xml.gz", "/srv/guide.xml"}));
    // The address is in the list since the call above, so nothing is new and the result is empty.
    EXPECT_TRUE(AddGuideAddresses({"/srv/guide.xml"}).isEmpty());
  });
  const QByteArray file = ReadWholeFile(ConfigPath());
  EXPECT_TRUE(file.contains("[Channel]\nName1=A\nUrl1=u\nName2=B\nUrl2=v\n")) << file.data();
  EXPECT_TRUE(
      file.contains("[Guide]\nCount=2\nUrl1=http://g.example/a.xml.gz\n"
                    "Url2=/srv/guide.xml\n"))
      << file.data();
  Run([] {
    EXPECT_EQ(GuideAddresses, (QStringList{"http://g.example/a.xml.gz", "/srv/guide.xml"}));
  });
}

TEST_F(GuideSettingsTest, AHandWrittenSectionIsRead) {
  // Names in lower case, spaces around values and a trailing comment are all accepted. The
  // addresses are taken by number, not by place, so Url1 comes first though it stands second; Url3
  // repeats Url2 and Url4 is empty, which leaves two of the four.
  WriteWholeFile(ConfigPath(),
                 kChannels +
                     "[guide]\ncount = 4\nUrl2=http://b.example/epg.xml\n"
                     "Url1= http://a.example/epg.xml \nUrl3=http://b.example/epg.xml\n"
                     "Url4=\n; a comment\n");
  Run([] {
    EXPECT_EQ(GuideAddresses,
              (QStringList{"http://a.example/epg.xml", "http://b.example/epg.xml"}));
  });
}

}  // namespace
