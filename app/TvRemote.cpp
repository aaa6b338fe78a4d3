/*
 * Works the full-screen picture like a television with a remote: keys and wheel reach it through
 * an event filter on the form's native window, between Start and Stop. Channel changes go through
 * ChangeChannel, which drops a half-typed number, makes the change and then shows the target on
 * the banner. The opening and opened callbacks of channels_ hold the last picture and the banner
 * across a switch. Sound changes write the shared SoundVolume and SoundOff, then apply them with
 * SetGraphVolume.
 */
#include "app/TvRemote.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <chrono>

#include "app/SoundLevel.h"
#include "app/SoundTrackName.h"
#include "app/TForm1.h"
#include "platform/forms/BusyScope.h"
#include "playback/GraphSound.h"

namespace {

using namespace std::chrono_literals;

// A typed number is taken this long after its last digit, or at once when no longer one can
// follow.
constexpr auto kNumberTyped = 1500ms;
constexpr int kMaxDigits = 4;
constexpr int kVolumeStep = 5;
constexpr int kWheelNotch = 120;

QString ChannelText(int row, const QString& name) {
  return QStringLiteral("%1 %2").arg(row).arg(name);
}
QString NoChannelText(const QString& number) { return QStringLiteral("Нет канала %1").arg(number); }
QString VolumeText(int percent) { return QStringLiteral("Громкость %1 %").arg(percent); }
const QString kSoundOffText = QStringLiteral("Звук выключен");
const QString kSoundOnText = QStringLiteral("Звук включён");
QString SoundTrackText(const QString& name, int number, int count) {
  const QString place = QStringLiteral("%1 из %2").arg(number).arg(count);
  return name.isEmpty() ? QStringLiteral("Звук: %1").arg(place)
                        : QStringLiteral("Звук: %1 (%2)").arg(name, place);
}

}  // namespace

TvRemote::TvRemote(TForm1& form)
    : form_(form),
      channels_(form),
      banner_(form),
      guide_(
          form, [this](int row) { ChangeChannel([this, row] { channels_.Choose(row); }); },
          [this] { ShowChannel(ProgrammeDetail::WithDescription); }),
      timeShift_(form, banner_,
                 [this] { return form_.ValueListEditor1->Cells(0, channels_.PlayingRow()); }),
      lastPicture_(*form.Panel1) {
  numberTyped_.setSingleShot(true);
  numberTyped_.setInterval(kNumberTyped);
  connect(&numberTyped_, &QTimer::timeout, this, &TvRemote::TakeNumber);
  channels_.opening = [this] { SwitchOpening(); };
  channels_.opened = [this](bool running) { SwitchOpened(running); };
  // The second half of a successful switch: SwitchOpened leaves the banner held, and this signal
  // lets it go.
  connect(&lastPicture_, &LastPicture::nextShown, this, [this] { banner_.KeepShown(false); });
}

// Without a native window there is nothing to filter, and the time-shift mark is not started
// either.
void TvRemote::Start() {
  QWindow* window = form_.windowHandle();
  if (!window) return;
  window->installEventFilter(this);
  // The channel keys go on counting while a channel opens.
  BusyScope::PassKeysTo(window);
  timeShift_.Start();
}

// Undoes Start and also drops what may be pending: a typed number whose timer would otherwise
// change the channel later, a held picture and an open guide.
void TvRemote::Stop() {
  if (QWindow* window = form_.windowHandle()) window->removeEventFilter(this);
  BusyScope::PassKeysTo(nullptr);
  numberTyped_.stop();
  number_.clear();
  lastPicture_.Release();
  banner_.KeepShown(false);
  banner_.hide();
  guide_.Close();
  timeShift_.Stop();
}

bool TvRemote::eventFilter(QObject* /*watched*/, QEvent* event) {
  // While the guide is open, a key that is a shortcut elsewhere (Esc) is the guide's.
  if (event->type() == QEvent::ShortcutOverride && guide_.Overlay().IsOpen()) {
    // Accepting the override makes Qt deliver the key as an ordinary KeyPress, which then reaches
    // Key, instead of triggering the shortcut.
    event->accept();
    return true;
  }
  if (event->type() == QEvent::KeyPress) return Key(static_cast<const QKeyEvent&>(*event));
  if (event->type() == QEvent::Wheel) {
    wheelRemainder_ += static_cast<const QWheelEvent*>(event)->angleDelta().y();
    // Fine-grained wheels and touchpads send parts of a notch, so the rest is carried over: 80 and
    // 80 make 160, one notch with 40 kept. Division truncates towards zero, so turning down works
    // the same way.
    const int notches = wheelRemainder_ / kWheelNotch;
    wheelRemainder_ -= notches * kWheelNotch;
    if (notches != 0) ChangeVolume(notches);
    return true;
  }
  return false;
}

bool TvRemote::Key(const QKeyEvent& key) {
  // Shift is not counted, since on many layouts it is needed to type a plus.
  const bool modified =
      (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
  // The guide over the picture takes the keys first while it is open.
  if (!modified && guide_.Key(key, channels_.PlayingRow())) return true;
  // Asked before modified keys are turned away, because Ctrl with Left or Right belongs to the
  // time shift.
  if (timeShift_.Key(key)) return true;
  if (modified) return false;
  switch (key.key()) {
    case Qt::Key_Down:
    case Qt::Key_PageDown:
      StepChannel(1);
      return true;
    case Qt::Key_Up:
    case Qt::Key_PageUp:
      StepChannel(-1);
      return true;
    case Qt::Key_Backspace:
      ChangeChannel([this] { channels_.Back(); });
      return true;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      ChangeVolume(1);
      return true;
    case Qt::Key_Minus:
      ChangeVolume(-1);
      return true;
    case Qt::Key_M:
      SwitchSound();
      return true;
    case Qt::Key_A:
      NextSoundTrack();
      return true;
    case Qt::Key_I:
      ShowChannel();
      return true;
    default:
      break;
  }
  if (key.key() >= Qt::Key_0 && key.key() <= Qt::Key_9) {
    Digit(key.key() - Qt::Key_0);
    return true;
  }
  return false;
}

void TvRemote::Digit(int digit) {
  number_.append(QString::number(digit));
  banner_.ShowText(number_);
  // The smallest number that a further digit would make.
  const int longer = std::max(number_.toInt() * 10, 1);
  // With 15 rows, "1" waits because 10 may follow, while "2" is taken at once because 20 is past
  // the end. A lone "0" counts as 1 here, so it waits for the digits after it.
  if (number_.size() >= kMaxDigits || longer >= form_.ValueListEditor1->RowCount()) {
    TakeNumber();
  } else {
    numberTyped_.start();
  }
}

void TvRemote::TakeNumber() {
  numberTyped_.stop();
  // The number is emptied as it is read, so the next digit starts a new one whether or not the
  // channel exists.
  const QString typed = std::exchange(number_, QString());
  const int row = typed.toInt();
  if (channels_.HoldsChannel(row)) {
    ChangeChannel([this, row] { channels_.Choose(row); });
  } else {
    // Printing the parsed row drops leading zeros: "007" is reported as 7.
    banner_.ShowText(NoChannelText(QString::number(row)));
  }
}

void TvRemote::StepChannel(int direction) {
  ChangeChannel([this, direction] { channels_.Step(direction); });
}

// The typed number goes first, so a step or a guide choice made in the middle of typing is not
// followed by a jump to that number.
template <typename Change>
void TvRemote::ChangeChannel(Change change) {
  numberTyped_.stop();
  number_.clear();
  change();
  ShowChannel();
}

void TvRemote::ShowChannel(ProgrammeDetail detail) {
  // The target, not the playing row, so the banner names the channel being switched to; 0 means
  // there is none to show.
  const int row = channels_.TargetRow();
  if (row == 0) return;
  const ProgrammeLines programmes =
      ProgrammeLinesOf(row, detail, QDateTime::currentSecsSinceEpoch());
  banner_.ShowText(ChannelText(row, form_.ValueListEditor1->Cells(0, row)) + programmes.text,
                   programmes.bar, programmes.shownFor);
}

void TvRemote::SwitchOpening() {
  banner_.KeepShown(true);
  lastPicture_.Hold();
  // The held picture may have come up over the banner, so a visible banner is put back on top.
  if (banner_.isVisible()) banner_.raise();
}

// When the channel runs and a picture is still held, both stay until nextShown. Otherwise they are
// released here, as that signal cannot be counted on.
void TvRemote::SwitchOpened(bool running) {
  // A channel that did not open has nothing to wait for.
  if (running && lastPicture_.Holding()) return;
  lastPicture_.Release();
  banner_.KeepShown(false);
}

void TvRemote::ChangeVolume(int steps) {
  // Steps stop at the ends: 98 plus one step of 5 gives 100. Any volume change also turns the
  // sound back on.
  SoundVolume = std::clamp(SoundVolume + steps * kVolumeStep, 0, kFullVolume);
  SoundOff = false;
  SetGraphVolume();
  banner_.ShowText(VolumeText(SoundVolume));
}

void TvRemote::SwitchSound() {
  SoundOff = !SoundOff;
  SetGraphVolume();
  banner_.ShowText(SoundOff ? kSoundOffText : kSoundOnText);
}

void TvRemote::NextSoundTrack() {
  // The leading :: picks the free function; the plain name would call this method again without
  // end.
  const std::optional<SoundTrackShown> track = ::NextSoundTrack();
  if (!track) return;
  const QString name = SoundTrackName(QString::fromStdU16String(track->language),
                                      QString::fromStdU16String(track->title));
  banner_.ShowText(SoundTrackText(name, track->number, track->count));
}
