#pragma once

// The program's main window, shown, for choosing channels the way the user does and watching
// them play. Only test programs and benchmarks that link the program itself include this.

#include <QDeadlineTimer>
#include <QImage>
#include <QTest>
#include <functional>
#include <optional>
#include <stdexcept>

#include "app/TForm1.h"
#include "channels/list/ValueListEditor.h"
#include "platform/com/ComLibrary.h"
#include "platform/forms/Panel.h"
#include "platform/media/FilterGraph.h"
#include "platform/media/FilterGraphClass.h"
#include "platform/media/GraphProbe.h"
#include "playback/PlaybackGraph.h"
#include "support/TestWindow.h"
#include "support/streaming/PictureCheck.h"

// Runs the event loop until `condition` holds; false when `milliseconds` pass first. Ours
// rather than QTest::qWaitFor, which sleeps between its passes: the player's frames reach the
// window through the event loop, so it keeps running while this waits.
inline bool WaitFor(const std::function<bool()>& condition, int milliseconds) {
  const QDeadlineTimer deadline(milliseconds);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QTest::qWait(10);
  }
  return true;
}

// Whether a graph's video window shows in `area`: it is shown only while it has a picture.
inline bool ShowsVideo(const QWidget* area) {
  for (const QWidget* child : area->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->isVisible()) return true;
  }
  return false;
}

class PlaybackWindow {
  static constexpr int kShowAttempts = 3;
  static constexpr int kShowMilliseconds = 10'000;

  // A window manager that is still taking the display over may lose a window's first map
  // request, so a window that is not on the screen in time is shown once more.
  bool ShowAndWaitUntilExposed() {
    for (int attempt = 0; attempt < kShowAttempts; ++attempt) {
      Form().show();
      if (QTest::qWaitForWindowExposed(&Form(), kShowMilliseconds)) return true;
      Form().hide();
    }
    return false;
  }

 public:
  PlaybackWindow() {
    CoInitialize(nullptr);
    window_.emplace();
    if (!ShowAndWaitUntilExposed()) throw std::runtime_error("the main window did not show");
  }
  // As at the program's exit: the window goes first, the graph after it.
  ~PlaybackWindow() {
    window_.reset();
    ReleasePlaybackGraph();
    CoUninitialize();
  }
  PlaybackWindow(const PlaybackWindow&) = delete;
  PlaybackWindow& operator=(const PlaybackWindow&) = delete;

  TForm1& Form() { return window_->Form(); }

  // Puts the channel into the current row and double-clicks the list.
  void Choose(const QString& name, const QString& address) {
    TValueListEditor& list = window_->List();
    list.SetCells(0, list.Row(), name);
    list.SetCells(1, list.Row(), address);
    Form().ValueListEditor1DblClick(&list);
  }

  // Moves the list's cursor to `row` with the arrow keys and double-clicks the list.
  void ChooseRow(int row) {
    TValueListEditor& list = window_->List();
    while (list.Row() != row) {
      const int before = list.Row();
      QTest::keyClick(&list, list.Row() < row ? Qt::Key_Down : Qt::Key_Up);
      if (list.Row() == before) throw std::runtime_error("the list's cursor does not move");
    }
    Form().ValueListEditor1DblClick(&list);
  }

  // Fills a fresh list with these channels, rows 1 on.
  void Fill(const Entries& entries) { window_->Fill(entries); }

  // Seconds into the playing stream; negative when no graph plays.
  static double Position() {
    if (!MediaControl) return -1;
    return EngineNumber(GraphBuilder.Get(), "time-pos").value_or(-1);
  }

  // Whether the stream's position moves on by `seconds` within `milliseconds`, counted from
  // the first position past the start (before it plays, a stream may stand at 0 and then
  // jump to its first time stamp).
  static bool Advances(double seconds, int milliseconds) {
    double start = 0;
    return WaitFor(
        [&] {
          const double now = Position();
          if (start <= 0) start = now;
          return start > 0 && now >= start + seconds;
        },
        milliseconds);
  }

  // Whether the stream's position stops: it stands still for `stillMilliseconds` within
  // `milliseconds`, as when the stream has ended or broken.
  static bool Stops(int stillMilliseconds, int milliseconds) {
    double last = -2;
    QDeadlineTimer still(stillMilliseconds);
    return WaitFor(
        [&] {
          const double now = Position();
          if (now != last) {
            last = now;
            still.setRemainingTime(stillMilliseconds);
          }
          return still.hasExpired();
        },
        milliseconds);
  }

  bool ShowsPicture() { return ShowsVideo(Form().Panel1); }

  // Resizes the window by `change` and waits until the video area has taken its new size;
  // false when it has not within a few seconds.
  bool ResizeBy(QSize change) {
    const QSize panel = Form().Panel1->size() + change;
    Form().resize(Form().size() + change);
    return WaitFor([&] { return Form().Panel1->size() == panel; }, 5000);
  }

  // What the video area shows on screen.
  QImage VideoArea() { return picturecheck::GrabOnScreen(Form().Panel1); }

 private:
  std::optional<TestWindow> window_;
};
