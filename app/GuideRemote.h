#pragma once

// The programme guide's keys in full screen: `g` opens the guide over the picture (which then
// takes every key until it closes; without a guide it lists the channels alone), and once the
// user has a guide `i` shows the channel with its programme's description. Other keys are full
// screen's as before.

#include <QObject>
#include <functional>

#include "app/GuideOverlay.h"

class QKeyEvent;
class TForm1;

class GuideRemote : public QObject {
  Q_OBJECT

 public:
  // `play` changes to a row, `describe` shows the playing channel with its description.
  GuideRemote(TForm1& form, std::function<void(int row)> play, std::function<void()> describe);

  // Whether the key was the guide's; `playingRow` is where the guide opens.
  bool Key(const QKeyEvent& key, int playingRow);
  void Close() { overlay_.Close(); }
  const GuideOverlay& Overlay() const { return overlay_; }

 private:
  GuideOverlay overlay_;
  std::function<void()> describe_;
};
