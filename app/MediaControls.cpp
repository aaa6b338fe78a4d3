#include "app/MediaControls.h"

#include <QApplication>
#include <QEvent>
#include <cmath>

#include "app/ChannelDetails.h"
#include "app/ChannelPause.h"
#include "app/CurrentChannel.h"
#include "app/FullScreenView.h"
#include "app/SoundLevel.h"
#include "app/TForm1.h"
#include "channels/guide/ProgrammeGuide.h"
#include "channels/list/ChannelRows.h"
#include "platform/forms/BusyScope.h"
#include "playback/GraphSound.h"
#include "playback/PlaybackGraph.h"

namespace {

const QString kName = QStringLiteral("efir");

bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

// The window's own events that follow a change: a new title, a box's end, the graph's news.
bool IsWindowChange(int type) {
  return type == QEvent::WindowTitleChange || type == QEvent::WindowUnblocked ||
         type == QEvent::WindowStateChange || type == WM_GRAPHNOTIFY;
}

}  // namespace

MediaControls::MediaControls(TForm1& form)
    : form_(form), channels_(form), service_(*this, kName, kName) {
  changeSeen_.setSingleShot(true);
  changeSeen_.setInterval(0);
  connect(&changeSeen_, &QTimer::timeout, this, [this] { service_.StateChanged(); });
  // A new index may tell another programme on now.
  if (Guide) connect(Guide.get(), &ProgrammeGuide::Changed, this, [this] { changeSeen_.start(); });
  qApp->installEventFilter(this);
}

bool MediaControls::eventFilter(QObject* watched, QEvent* event) {
  if (IsUserInput(event->type()) || (watched == &form_ && IsWindowChange(event->type())))
    changeSeen_.start();
  return false;
}

MediaPlayerState MediaControls::State() const {
  MediaPlayerState state;
  if (ChannelPaused()) {
    state.playback = MediaPlayerState::Playback::Paused;
  } else if (MediaControl) {
    state.playback = MediaPlayerState::Playback::Playing;
  }
  const int playing = channels_.PlayingRow();
  if (!CurrentChannelUrl.isEmpty()) {
    const ChannelDetails details = DetailsOf(playing, CurrentChannelUrl);
    state.track = CurrentChannelName + QLatin1Char('=') + CurrentChannelUrl;
    state.title = CurrentChannelName;
    state.artUrl = details.logoUrl;
    state.subtitle = details.programme;
  }
  state.volume = SoundOff ? 0.0 : static_cast<double>(SoundVolume) / kFullVolume;
  const int start = playing != 0 ? playing : form_.ValueListEditor1->Row();
  const int next = ChannelRowAfter(*form_.ValueListEditor1, start, 1);
  state.canGoNext = state.canGoPrevious = next != 0 && next != playing;
  state.canPlay = state.canPause = !CurrentChannelUrl.isEmpty() || RowToStart() != 0;
  state.fullScreen = form_.FullScreen().Active();
  // Only a picture goes full screen, as with a double click on it.
  state.canSetFullScreen = state.fullScreen || form_.Panel1->Covered();
  return state;
}

void MediaControls::Raise() {
  form_.setWindowState(form_.windowState() & ~Qt::WindowMinimized);
  form_.show();
  form_.raise();
  form_.activateWindow();
}

void MediaControls::Quit() {
  // The close would not wait for a box's answer: the box comes up for it instead.
  if (QApplication::activeModalWidget() != nullptr) {
    Raise();
    return;
  }
  // After the call's answer has gone out.
  QTimer::singleShot(0, &form_, [this] { form_.close(); });
}

void MediaControls::Next() { Step(1); }

void MediaControls::Previous() { Step(-1); }

void MediaControls::Step(int direction) {
  FullScreenView& fullScreen = form_.FullScreen();
  if (!fullScreen.Active()) {
    if (TakesInputWhileSwitching()) channels_.Step(direction);
    return;
  }
  // As Down and Up there, with the banner, a step during a switch moving the target on.
  TvRemote& remote = fullScreen.Remote();
  if (QApplication::activeModalWidget() == nullptr && (!BusyScope::Active() || remote.Switching()))
    remote.StepChannel(direction);
}

void MediaControls::Play() {
  if (!TakesInput() || ResumeChannel()) return;
  const int playing = channels_.PlayingRow();
  const int row = playing != 0 ? playing : RowToStart();
  if (row != 0) channels_.Choose(row);
}

void MediaControls::Pause() {
  if (TakesInput() && !PauseChannel()) Stop();
}

void MediaControls::Stop() {
  if (TakesInput()) ReleasePlaybackGraph();
}

void MediaControls::SetVolume(double volume) {
  if (!TakesInputWhileSwitching()) return;
  SoundVolume = static_cast<int>(std::lround(volume * kFullVolume));
  SoundOff = false;
  SetGraphVolume();
}

void MediaControls::SetFullScreen(bool fullScreen) {
  if (fullScreen == form_.FullScreen().Active() || !form_.isVisible() ||
      QApplication::activeModalWidget() != nullptr)
    return;
  form_.Panel1DblClick(form_.Panel1);
}

bool MediaControls::TakesInput() const {
  return form_.isVisible() && !BusyScope::Active() && QApplication::activeModalWidget() == nullptr;
}

bool MediaControls::TakesInputWhileSwitching() const {
  // During a switch of its own a step moves the target on and the volume changes, as the keys
  // do in full screen.
  return channels_.Switching() ? QApplication::activeModalWidget() == nullptr : TakesInput();
}

int MediaControls::RowToStart() const {
  const int current = form_.ValueListEditor1->Row();
  if (channels_.HoldsChannel(current)) return current;
  return ChannelRowAfter(*form_.ValueListEditor1, current, 1);
}
