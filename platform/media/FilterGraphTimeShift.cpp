// The graph's ITimeShift: pausing, going back and recording, carried out by the player's
// engine within its cache and, for a stream efir fetches itself, within what efir keeps of it.

#include <QString>
#include <cmath>

#include "platform/media/FilterGraphManager.h"

// Pausing, stepping, going live and starting a recording all ask this first and answer
// VFW_E_WRONG_STATE when it is false. The getters and StopRecording do not ask.
bool FilterGraphManager::Kept() const {
  return player_->PlaysOn() && player_->TimeShift().Possible();
}

HRESULT FilterGraphManager::Pause() {
  if (!Kept()) return VFW_E_WRONG_STATE;
  player_->TimeShift().Pause();
  // A paused stream has not broken off, however long it stands.
  stalled_.stop();
  // Must follow the player's Pause: it reads Paused() and queues EC_PICTURE_MOVING with 0 if the
  // picture was moving until now.
  PictureMayHaveChanged();
  return S_OK;
}

HRESULT FilterGraphManager::Play() {
  if (!Kept()) return VFW_E_WRONG_STATE;
  player_->TimeShift().Play();
  // Pause stopped this timer. From here a live stream has the full stall time, 5 seconds, to move
  // on before it is reported as broken off.
  stalled_.start();
  PictureMayHaveChanged();
  return S_OK;
}

HRESULT FilterGraphManager::get_Paused(bool* paused) {
  if (!paused) return E_POINTER;
  *paused = player_->TimeShift().Paused();
  return S_OK;
}

HRESULT FilterGraphManager::Step(LONG seconds) {
  if (!Kept()) return VFW_E_WRONG_STATE;
  player_->TimeShift().Step(seconds);
  return S_OK;
}

HRESULT FilterGraphManager::PlayLive() {
  if (!Kept()) return VFW_E_WRONG_STATE;
  // Read before going live, so that a pause is still seen. Only then does the stall timer need
  // starting again here; while the stream plays, Advanced restarts it at each move.
  const bool paused = player_->TimeShift().Paused();
  player_->TimeShift().ToLive();
  if (paused) {
    stalled_.start();
    PictureMayHaveChanged();
  }
  return S_OK;
}

// Seconds become whole milliseconds, rounded to the nearest: 2.3456 is stored as 2346.
HRESULT FilterGraphManager::get_BehindLive(LONG* milliseconds) {
  if (!milliseconds) return E_POINTER;
  *milliseconds = static_cast<LONG>(std::lround(player_->TimeShift().BehindLive() * 1000));
  return S_OK;
}

namespace {

RecordingState StateOf(StreamRecorder::State state) {
  switch (state) {
    case StreamRecorder::State::On:
      return RecordingState::On;
    case StreamRecorder::State::DiskFull:
      return RecordingState::DiskFull;
    case StreamRecorder::State::Unwritable:
      return RecordingState::Unwritable;
    case StreamRecorder::State::Off:
      break;
  }
  return RecordingState::Off;
}

// Unlike a StreamRecorder, the engine's cache recording can also answer Impossible.
RecordingState StateOf(CacheRecording::State state) {
  switch (state) {
    case CacheRecording::State::On:
      return RecordingState::On;
    case CacheRecording::State::DiskFull:
      return RecordingState::DiskFull;
    case CacheRecording::State::Unwritable:
      return RecordingState::Unwritable;
    case CacheRecording::State::Impossible:
      return RecordingState::Impossible;
    case CacheRecording::State::Off:
      break;
  }
  return RecordingState::Off;
}

}  // namespace

HRESULT FilterGraphManager::StartRecording(LPCWSTR path) {
  if (!path) return E_POINTER;
  if (!Kept()) return VFW_E_WRONG_STATE;
  // Comes after the checks, so a call that is refused leaves a running recording alone.
  StopRecording();
  const QString file = QString::fromUtf16(path);
  const CacheTimeShift& shift = player_->TimeShift();
  // The bytes as they came where efir fetches them; the engine's packets otherwise.
  if (kept_) {
    recorder_ = std::make_unique<StreamRecorder>(kept_, file, *shift.ShownPresentation());
  } else {
    player_->Recording().Start(file, *shift.Position());
  }
  return S_OK;
}

// The stopped recorder stays in recorder_, so get_Recording goes on answering from it until it is
// replaced or the stream breaks off.
HRESULT FilterGraphManager::StopRecording() {
  if (recorder_) recorder_->Stop();
  player_->Recording().Stop();
  return S_OK;
}

HRESULT FilterGraphManager::get_Recording(RecordingState* state) {
  if (!state) return E_POINTER;
  *state = recorder_ ? StateOf(recorder_->Now()) : StateOf(player_->Recording().Now());
  return S_OK;
}
