#pragma once

// A live channel played in the window, and what its video window shows, for the reconnection
// tests timed alone and those that run beside others.

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include "support/DialogWatcher.h"
#include "support/streaming/PictureCheck.h"
#include "support/streaming/PlaybackWindow.h"
#include "support/streaming/StreamServers.h"
#include "support/streaming/TestMedia.h"

// What the video window shows, drawn by itself: the screen is shared with the windows of other
// tests. Null while no video window shows.
inline QImage Picture(TForm1& form) {
  const auto children = form.Panel1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  for (QWidget* child : children) {
    if (child->isVisible()) return child->grab().toImage();
  }
  return {};
}

// Whether the video window shows the pattern moving within `milliseconds`.
inline bool PictureMoves(TForm1& form, int milliseconds) {
  QImage last = Picture(form);
  return WaitFor(
      [&] {
        const QImage now = Picture(form);
        const bool moved = now != last && picturecheck::ShowsTestPattern(now);
        last = now;
        return moved;
      },
      milliseconds);
}

// A live channel whose server a test takes off the air and back, played in the window.
class ReconnectTest : public testing::Test {
 protected:
  void SetUp() override {
    window_.Choose("Канал", server_.Url());
    ASSERT_TRUE(PictureMoves(window_.Form(), 8000));
  }

  streaming::ComebackServer server_{testmedia::TransportStreamClip()};
  DialogWatcher dialogs_;
  PlaybackWindow window_;
};
