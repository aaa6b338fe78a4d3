// The program on the desktop's media controls: a copy of efir on a display and a session bus of
// the test's own takes its name on the bus, steps through its channels, keeps the volume set
// from the bus and closes with its save when the bus asks; a second copy takes the instance
// name; and a bus that stops answering leaves the close as usual.

#include <gtest/gtest.h>

#include <QTest>
#include <csignal>
#include <optional>

#include "platform/ini/IniFile.h"
#include "support/ChannelFileText.h"
#include "support/EfirOnDisplay.h"
#include "support/PrivateSessionBus.h"
#include "support/TestFiles.h"
#include "support/streaming/TestMedia.h"

namespace {

const QString kBusName = QStringLiteral("org.mpris.MediaPlayer2.efir");
// Past the usual times (a fraction of a second), short of the bus library's own 25 s.
constexpr int kGuardMilliseconds = 10'000;

class MediaControlsProgramTest : public testing::Test, protected EfirOnDisplay {
 protected:
  // Three channels of a local clip, the second without an address.
  void StartOnTheBus(EfirCopy& efir) {
    ASSERT_FALSE(server_.Name().isEmpty());
    const QString clip = testmedia::TransportStreamClip();
    WriteWholeFile(
        efir.ConfigPath(), ChannelFileText(3, [&](const QByteArray& number) {
          return NumberedChannel{"Канал " + number, number == "2" ? QByteArray() : clip.toUtf8()};
        }));
    efir.SetEnvironment(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_.Address());
    ASSERT_TRUE(efir.Start());
  }

  bool Owns(const QString& name) {
    return QTest::qWaitFor([&] { return bus_.NameHasOwner(name); }, kGuardMilliseconds);
  }

  bool TitleBecomes(std::uint32_t window, const QString& title) {
    return QTest::qWaitFor([&] { return display_.Title(window) == title; }, kGuardMilliseconds);
  }

  void EndsNormally(EfirCopy& efir) {
    ASSERT_TRUE(efir.WaitForEnd(kGuardMilliseconds));
    EXPECT_TRUE(efir.EndedNormally());
    EXPECT_EQ(efir.ExitCode(), 0);
  }

  PrivateSessionBus bus_;
};

TEST_F(MediaControlsProgramTest, StepsThroughItsChannelsAndClosesWithItsSaveWhenTheBusAsks) {
  StartOnTheBus(efir_);
  const std::optional<XDisplay::Window> window = display_.WaitForMainWindow(efir_.ProcessId());
  ASSERT_TRUE(window);
  ASSERT_TRUE(Owns(kBusName));
  EXPECT_EQ(display_.Title(window->id), "Канал 1");

  bus_.Playerctl({"next"});  // nothing plays: from the list's row 1, past row 2
  EXPECT_TRUE(TitleBecomes(window->id, "Канал 3"));
  EXPECT_EQ(bus_.Playerctl({"metadata", "xesam:title"}), "Канал 3");
  bus_.Playerctl({"next"});
  EXPECT_TRUE(TitleBecomes(window->id, "Канал 1"));
  bus_.Playerctl({"previous"});
  EXPECT_TRUE(TitleBecomes(window->id, "Канал 3"));

  bus_.Playerctl({"volume", "0.4"});
  bus_.Run("dbus-send", {"--session", "--print-reply", "--dest=" + kBusName,
                         "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2.Quit"});
  EndsNormally(efir_);
  const TIniFile file(efir_.ConfigPath());
  EXPECT_EQ(file.ReadInteger("Sound", "Volume", 0), 40);
  EXPECT_EQ(file.ReadInteger("Sound", "Mute", 1), 0);
  EXPECT_EQ(file.ReadInteger("RowCount", "Count", 0), 4);
  EXPECT_EQ(file.ReadString("Channel", "Name3", {}), "Канал 3");
}

TEST_F(MediaControlsProgramTest, ASecondCopyTakesTheInstanceName) {
  StartOnTheBus(efir_);
  ASSERT_TRUE(Owns(kBusName));
  const TempFolder secondFolder;
  EfirCopy second(secondFolder.Path(), server_.Name());
  StartOnTheBus(second);
  const QString instance = QStringLiteral("%1.instance%2").arg(kBusName).arg(second.ProcessId());
  EXPECT_TRUE(Owns(instance));
  EXPECT_EQ(bus_.Run("playerctl", {"--list-all"}).split('\n'),
            (QStringList{"efir", QStringLiteral("efir.instance%1").arg(second.ProcessId())}));
  for (EfirCopy* efir : {&efir_, &second}) {
    efir->Signal(SIGTERM);
    EndsNormally(*efir);
  }
}

TEST_F(MediaControlsProgramTest, ABusThatStopsAnsweringLeavesTheCloseAsUsual) {
  StartOnTheBus(efir_);
  ASSERT_TRUE(display_.WaitForMainWindow(efir_.ProcessId()));
  ASSERT_TRUE(Owns(kBusName));
  bus_.Freeze();
  efir_.Signal(SIGTERM);
  EndsNormally(efir_);
}

}  // namespace
