/*
 * Drives the channel list and the video panel of a real form with mouse clicks, then checks what
 * plays, what the caption says and which messages appear. The fixture fills the list and
 * double-clicks a row; the tests then wait for the position to move on and for a picture to show.
 * The shared GraphBuilder, MediaControl and VideoWindow tell the outcomes apart: a silent stop
 * leaves no graph, while a file that fails to open leaves the graph without the other two. The
 * closing test does without the fixture, because it must destroy the window while the graph is
 * still held.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTest>
#include <optional>

#include "app/CurrentChannel.h"
#include "platform/com/ComLibrary.h"
#include "support/DialogWatcher.h"
#include "support/TempFolder.h"
#include "support/TestFiles.h"
#include "support/TestWindow.h"
#include "support/streaming/PictureCheck.h"
#include "support/streaming/PlaybackWindow.h"
#include "support/streaming/TestMedia.h"

namespace {

const QString kConnectionFailed = QStringLiteral("Ошибка подключения.");

class ChannelPlaybackTest : public testing::Test {
 protected:
  TForm1& Form() { return window_.Form(); }
  TValueListEditor& List() { return *Form().ValueListEditor1; }

  // Fills the list with these channels, in order, from row 1.
  void SetChannels(const QList<QPair<QString, QString>>& channels) {
    // Row 0 is the title row, so channel 0 goes to row 1. Rows beyond the given channels keep what
    // they held.
    for (int i = 0; i < channels.size(); ++i) {
      List().SetCells(0, i + 1, channels[i].first);
      List().SetCells(1, i + 1, channels[i].second);
    }
  }
  // Double-clicks the row as the user does (the first click of the pair moves the cursor).
  void DoubleClickRow(int row) {
    // Each row takes its height and one pixel more. With a height of 18 the pitch is 19, and row 2
    // is hit at y = 2 * 19 + 9 = 47, its middle.
    const int pitch = List().DefaultRowHeight() + 1;
    const QPoint point(20, row * pitch + pitch / 2);
    // The delays keep the pair apart from the clicks before it.
    QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, point, 1000);
    QTest::mouseDClick(List().viewport(), Qt::LeftButton, {}, point, 1000);
  }
  // The search takes in nested and hidden widgets too, so an empty result means that no video
  // window is left at all, not just that none shows.
  QList<QWidget*> VideoWindows() { return Form().Panel1->findChildren<QWidget*>(); }
  bool PanelUncovered() {
    for (QWidget* child : VideoWindows()) {
      if (child->isVisible()) return false;
    }
    return true;
  }
  // The position has to move before the picture is looked for, so a stream that stands still fails
  // without the second wait.
  bool PlaysPicture() {
    return PlaybackWindow::Advances(0.5, 8000) &&
           WaitFor([&] { return window_.ShowsPicture(); }, 5000);
  }
  QWidget* ShownVideo() {
    for (QWidget* child : VideoWindows()) {
      if (child->isVisible()) return child;
    }
    return nullptr;
  }

  // Declared before the window, so it is built first and destroyed last, and watches for the whole
  // of the window's life.
  DialogWatcher dialogs_;
  PlaybackWindow window_;
};

TEST_F(ChannelPlaybackTest, PlaysALocalFileUnderTheChannelsName) {
  SetChannels({{"Тест", testmedia::TransportStreamClip()}});
  DoubleClickRow(1);
  EXPECT_EQ(Form().Caption(), "Тест");
  ASSERT_TRUE(PlaysPicture());
  ASSERT_NE(ShownVideo(), nullptr);
  // A widget's geometry is relative to its parent, so this holds for a video window that fills the
  // panel from its top left corner.
  EXPECT_EQ(ShownVideo()->geometry(), Form().Panel1->ClientRect());
  EXPECT_TRUE(WaitFor([&] { return picturecheck::ShowsTestPattern(window_.VideoArea()); }, 5000));
  EXPECT_TRUE(dialogs_.Dialogs().isEmpty());
}

TEST_F(ChannelPlaybackTest, SoundOnlyPlaysAndLeavesThePanelShowing) {
  SetChannels({{"Радио", testmedia::AudioOnlyClip()}});
  DoubleClickRow(1);
  // There is no picture to wait for here, so the position alone shows that the clip plays.
  EXPECT_TRUE(PlaybackWindow::Advances(1.0, 8000));
  EXPECT_TRUE(PanelUncovered());
  EXPECT_TRUE(dialogs_.Dialogs().isEmpty());
}

// A cell that holds no address, chosen while a channel plays: the stream stops and nothing
// is said. `Empty` deletes every channel first.
TEST_F(ChannelPlaybackTest, ABlankRowOrAnEmptyListStopsPlaybackSilently) {
  for (const bool emptyList : {false, true}) {
    SCOPED_TRACE(emptyList ? "empty list" : "blank row");
    SetChannels({{"Тест", testmedia::TransportStreamClip()}});
    List().InsertRow("", "", true);
    DoubleClickRow(1);
    ASSERT_TRUE(PlaysPicture());
    if (emptyList) {
      while (List().RowCount() > 2) List().DeleteRow(1);
      // RowCount includes the title row, so the loop stops with one channel row left, and this
      // call deletes that one as well.
      List().DeleteRow(1);
    }
    DoubleClickRow(emptyList ? 1 : 2);
    EXPECT_FALSE(GraphBuilder);
    EXPECT_EQ(Form().Caption(), "");
    EXPECT_TRUE(VideoWindows().isEmpty());
  }
  EXPECT_TRUE(dialogs_.Dialogs().isEmpty());
}

TEST_F(ChannelPlaybackTest, TheTitleRowPlaysTheCurrentChannel) {
  SetChannels(
      {{"Первый", testmedia::AudioOnlyClip()}, {"Второй", testmedia::TransportStreamClip()}});
  // The click lands five pixels into row 2 and moves the cursor there. The double click on the
  // title must then play row 2, whose clip has a picture, and not row 1, whose clip has sound
  // only.
  QTest::mouseClick(List().viewport(), Qt::LeftButton, {},
                    QPoint(20, 2 * (List().DefaultRowHeight() + 1) + 5));
  ASSERT_EQ(List().Row(), 2);
  DoubleClickRow(0);
  EXPECT_EQ(Form().Caption(), "Второй");
  EXPECT_TRUE(PlaysPicture());
}

TEST_F(ChannelPlaybackTest, TheSameChannelAgainStartsOver) {
  SetChannels({{"Тест", testmedia::TransportStreamClip()}});
  DoubleClickRow(1);
  ASSERT_TRUE(PlaybackWindow::Advances(2.0, 8000));
  const double before = PlaybackWindow::Position();
  DoubleClickRow(1);
  // Had the stream merely gone on, the position would be past `before`. Starting from 2.1 s, for
  // instance, it must now be under 1.1 s.
  EXPECT_LT(PlaybackWindow::Position(), before - 1.0);
  EXPECT_TRUE(PlaysPicture());
}

TEST_F(ChannelPlaybackTest, AFailureWhileAnotherPlaysStopsItAndSaysSo) {
  TempFolder folder;
  // The folder is new and nothing writes missing.ts into it, so opening the second channel is
  // bound to fail.
  SetChannels({{"Тест", testmedia::TransportStreamClip()}, {"Нет", folder.File("missing.ts")}});
  DoubleClickRow(1);
  ASSERT_TRUE(PlaysPicture());
  DoubleClickRow(2);
  ASSERT_EQ(dialogs_.Dialogs().size(), 1);
  EXPECT_EQ(dialogs_.Dialogs()[0].texts, QStringList{kConnectionFailed});
  EXPECT_EQ(Form().Caption(), "Нет");
  // The graph itself stays after a failed opening, unlike after a blank row, where it is gone too.
  EXPECT_TRUE(GraphBuilder);
  EXPECT_FALSE(MediaControl);
  EXPECT_FALSE(VideoWindow);
  EXPECT_TRUE(VideoWindows().isEmpty()) << "the panel's caption shows again";
}

TEST_F(ChannelPlaybackTest, WithoutAGraphTheUserIsToldTheConnectionFailed) {
  SetChannels({{"Тест", testmedia::TransportStreamClip()}});
  const int initialisations = ComInitializationCount();
  // Initialisations are counted: with a count of 2 it takes two calls before COM is off and no
  // graph can be created. The same number is put back right after the click, with no ASSERT in
  // between, since an early return would leave COM off while the window is torn down.
  for (int i = 0; i < initialisations; ++i) CoUninitialize();
  DoubleClickRow(1);
  for (int i = 0; i < initialisations; ++i) CoInitialize(nullptr);
  ASSERT_EQ(dialogs_.Dialogs().size(), 1);
  EXPECT_EQ(dialogs_.Dialogs()[0].texts, QStringList{kConnectionFailed});
  EXPECT_FALSE(GraphBuilder);
  EXPECT_EQ(Form().Caption(), "Тест");
}

// Resizing the window in each state: the video, if any, follows the panel.
TEST_F(ChannelPlaybackTest, TheVideoFollowsThePanelInEveryState) {
  TempFolder folder;
  struct State {
    const char* name;
    QString address;
    bool video;
  };
  const State states[] = {{"idle", "", false},
                          {"failed", folder.File("missing.ts"), false},
                          {"playing", testmedia::TransportStreamClip(), true}};
  for (const State& state : states) {
    SCOPED_TRACE(state.name);
    SetChannels({{state.name, state.address}});
    DoubleClickRow(1);
    if (state.video) {
      ASSERT_TRUE(PlaysPicture());
    }
    ASSERT_TRUE(window_.ResizeBy(QSize(100, 60)));
    if (state.video) {
      ASSERT_NE(ShownVideo(), nullptr);
      EXPECT_EQ(ShownVideo()->geometry(), Form().Panel1->ClientRect());
      // The line before would also hold if neither the panel nor the video had grown; the fixed
      // size rules that out. It relies on each pass undoing its resize at the end.
      EXPECT_EQ(ShownVideo()->size(), QSize(615, 397));
    } else {
      EXPECT_TRUE(VideoWindows().isEmpty());
    }
    ASSERT_TRUE(window_.ResizeBy(QSize(-100, -60)));
  }
}

TEST_F(ChannelPlaybackTest, DeletingThePlayingRowKeepsItPlaying) {
  SetChannels({{"Тест", testmedia::TransportStreamClip()}, {"Другой", ""}});
  DoubleClickRow(1);
  ASSERT_TRUE(PlaysPicture());
  List().DeleteRow(1);
  EXPECT_TRUE(PlaybackWindow::Advances(1.0, 5000));
  EXPECT_TRUE(window_.ShowsPicture());
}

// The address reaches the player as it is, without a round trip through a narrow code page
// that would turn these letters into "?".
TEST_F(ChannelPlaybackTest, AFilePathWithCyrillicLettersPlays) {
  TempFolder folder;
  const QString path =
      testmedia::CopyUnderCyrillicName(testmedia::TransportStreamClip(), folder.Path());
  // Tells a copy that was never made from a path the player could not open.
  ASSERT_TRUE(QFile::exists(path));
  SetChannels({{"Кириллица", path}});
  DoubleClickRow(1);
  EXPECT_TRUE(PlaysPicture());
  EXPECT_TRUE(dialogs_.Dialogs().isEmpty());
}

// A line such as "VmRSS:   123456 kB" loses its six-character label and its unit and gives 123456.
// The result is 0 if there is no such line.
long ResidentKilobytes() {
  const QList<QByteArray> lines = ReadWholeFile("/proc/self/status").split('\n');
  for (const QByteArray& line : lines) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
  }
  return 0;
}

TEST_F(ChannelPlaybackTest, ThreeHundredSwitchesNeitherCrashNorGrow) {
  SetChannels(
      {{"Первый", testmedia::TransportStreamClip()}, {"Второй", testmedia::AudioOnlyClip()}});
  long early = 0;
  for (int i = 0; i < 300; ++i) {
    DoubleClickRow(1 + i % 2);
    QTest::qWait(10);
    // The baseline is taken after 61 switches, once the engine has loaded what it keeps. The
    // remaining 239 may add 61440 kB together, so a steady leak of about 257 kB a switch is enough
    // to fail.
    if (i == 60) early = ResidentKilobytes();
  }
  const long late = ResidentKilobytes();
  EXPECT_LT(late, early + 60L * 1024) << "early " << early << " kB, late " << late << " kB";
  EXPECT_TRUE(PlaybackWindow::Advances(0.5, 8000));
  EXPECT_TRUE(dialogs_.Dialogs().isEmpty());
}

// As at the program's end: the list is saved at close, the window and its video area go,
// and the graph, still held, is released last without harm.
TEST(ChannelPlaybackCloseTest, ClosingWhileAStreamPlaysSavesFirstAndReleasesTheGraphLast) {
  TempFolder folder;
  CoInitialize(nullptr);
  // Held in an optional so that the window can be destroyed in the middle of the test; `form` must
  // not be used after the reset.
  std::optional<TestWindow> window(std::in_place, folder.Path());
  TForm1& form = window->Form();
  form.DoCreate();
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.ValueListEditor1->SetCells(0, 1, "Тест");
  form.ValueListEditor1->SetCells(1, 1, testmedia::TransportStreamClip());
  form.ValueListEditor1DblClick(form.ValueListEditor1);
  ASSERT_TRUE(WaitFor([&] { return ShowsVideo(form.Panel1); }, 8000));

  form.close();
  EXPECT_TRUE(ReadWholeFile(folder.File("config.ini")).contains("Тест"));
  EXPECT_TRUE(GraphBuilder);
  window.reset();
  EXPECT_TRUE(GraphBuilder) << "the graph outlives the window";
  for (const QWidget* shown : QApplication::topLevelWidgets())
    EXPECT_FALSE(shown->isVisible()) << "its video window became a window of its own";
  // COM objects have to be released while COM is still initialised, so this comes before
  // CoUninitialize.
  ReleasePlaybackGraph();
  EXPECT_FALSE(GraphBuilder);
  CoUninitialize();
}

}  // namespace
