/*
 * Turns key presses into calls on the playing graph's time shift and keeps the corner mark in step
 * with it. No pointer to the time shift is held between calls: PlayingTimeShift() is asked anew,
 * and a null answer is handled on the spot. Refresh reads the state back, on a timer between Start
 * and Stop and right after most actions, and compares it with recording_ to notice a recording
 * that ended by itself.
 */
#include "app/TimeShiftKeys.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <chrono>

#include "app/ChannelBanner.h"
#include "app/RecordingFile.h"
#include "app/TimeShiftTexts.h"
#include "playback/GraphTimeShift.h"

namespace {

using namespace std::chrono_literals;
using namespace timeshifttexts;

constexpr auto kRefresh = 250ms;
constexpr LONG kShortStep = 10;
constexpr LONG kLongStep = 60;

}  // namespace

TimeShiftKeys::TimeShiftKeys(QWidget& window, ChannelBanner& banner,
                             std::function<QString()> channelName)
    : banner_(banner), channelName_(std::move(channelName)), mark_(window) {
  refresh_.setInterval(kRefresh);
  connect(&refresh_, &QTimer::timeout, this, &TimeShiftKeys::Refresh);
}

void TimeShiftKeys::Start() { refresh_.start(); }

// The timer stops before the mark is cleared, so no later tick brings the mark back. A recording
// is not stopped here, and recording_ keeps its value for the first Refresh after the next Start.
void TimeShiftKeys::Stop() {
  refresh_.stop();
  mark_.ShowText({});
  // Out of full screen nothing shows how far behind it would be.
  if (const ComPtr<ITimeShift> timeShift = PlayingTimeShift()) timeShift->PlayLive();
}

bool TimeShiftKeys::Key(const QKeyEvent& key) {
  const Qt::KeyboardModifiers modifiers =
      key.modifiers() &
      (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  const bool control = modifiers == Qt::ControlModifier;
  // Shift, Alt, Meta and any combination with Ctrl are left to others; keypad and similar flags
  // were masked out above and do not matter.
  if (modifiers != Qt::NoModifier && !control) return false;
  switch (key.key()) {
    case Qt::Key_Left:
      Step(control ? -kLongStep : -kShortStep);
      return true;
    case Qt::Key_Right:
      Step(control ? kLongStep : kShortStep);
      return true;
    default:
      break;
  }
  // Ctrl has a meaning only with the arrows, so Ctrl+R or Ctrl+Space is not taken.
  if (control) return false;
  switch (key.key()) {
    case Qt::Key_Space:
      PauseOrPlay();
      return true;
    case Qt::Key_End:
      ToLive();
      return true;
    case Qt::Key_R:
      SwitchRecording();
      return true;
    default:
      return false;
  }
}

void TimeShiftKeys::PauseOrPlay() {
  const ComPtr<ITimeShift> timeShift = PlayingTimeShift();
  bool paused = false;
  // The order matters: the state is read first, and only then does it choose between Play and
  // Pause. A failure at any stage ends in the same message.
  if (!timeShift || FAILED(timeShift->get_Paused(&paused)) ||
      FAILED(paused ? timeShift->Play() : timeShift->Pause())) {
    banner_.ShowText(kPauseImpossible);
  }
  Refresh();
}

// There is no Refresh here, so the mark shows the new distance at the next tick of the timer.
void TimeShiftKeys::Step(LONG seconds) {
  const ComPtr<ITimeShift> timeShift = PlayingTimeShift();
  if (!timeShift || FAILED(timeShift->Step(seconds))) banner_.ShowText(kPauseImpossible);
}

void TimeShiftKeys::ToLive() {
  if (const ComPtr<ITimeShift> timeShift = PlayingTimeShift()) timeShift->PlayLive();
  Refresh();
}

void TimeShiftKeys::SwitchRecording() {
  const ComPtr<ITimeShift> timeShift = PlayingTimeShift();
  RecordingState state = RecordingState::Off;
  if (!timeShift || FAILED(timeShift->get_Recording(&state))) {
    banner_.ShowText(kRecordingImpossible);
  } else if (state == RecordingState::On) {
    timeShift->StopRecording();
    banner_.ShowText(kRecordingOff);
  } else {
    StartRecording(*timeShift.Get());
  }
  Refresh();
}

void TimeShiftKeys::StartRecording(ITimeShift& timeShift) {
  const QString folder = RecordingsFolder();
  // mkpath also succeeds when the folder already exists, hence the separate test for writing.
  if (!QDir().mkpath(folder) || !QFileInfo(folder).isWritable()) {
    banner_.ShowText(FolderUnwritable(folder));
    return;
  }
  const QString path = QDir(folder).filePath(
      RecordingFileName(channelName_(), QDateTime::currentDateTime(), folder));
  if (FAILED(timeShift.StartRecording(reinterpret_cast<LPCWSTR>(path.utf16())))) {
    banner_.ShowText(kRecordingImpossible);
    return;
  }
  // Set at once so that the Refresh that follows in SwitchRecording already reports a recording
  // that failed right after starting.
  recording_ = RecordingState::On;
  banner_.ShowText(kRecordingOn);
}

void TimeShiftKeys::Refresh() {
  const ComPtr<ITimeShift> timeShift = PlayingTimeShift();
  bool paused = false;
  LONG behind = 0;
  RecordingState recording = RecordingState::Off;
  if (timeShift) {
    timeShift->get_Paused(&paused);
    timeShift->get_BehindLive(&behind);
    timeShift->get_Recording(&recording);
  }
  // The exchange makes each such end told once: On to DiskFull shows the message, and the next
  // tick finds DiskFull as the old state and stays silent. A stop by the user leads to Off, which
  // has no message here.
  if (std::exchange(recording_, recording) == RecordingState::On) {
    if (recording == RecordingState::DiskFull) banner_.ShowText(kRecordingDiskFull);
    if (recording == RecordingState::Unwritable) banner_.ShowText(kRecordingUnwritable);
    if (recording == RecordingState::Impossible) banner_.ShowText(kRecordingImpossible);
  }
  QStringList parts;
  if (paused) parts << kPausedMark;
  // The distance comes in milliseconds: 205000 becomes 205 s and reads "−03:25". A paused channel
  // shows it even at zero.
  if (paused || behind > 0) parts << BehindMark(behind / 1000);
  if (recording == RecordingState::On) parts << kRecordingMark;
  mark_.ShowText(parts.join(QStringLiteral("  ")));
}
