#pragma once

// Pausing a live channel, going back in what has played since it started and forward again to
// live, and recording it, all within what the graph's engine keeps of the stream: nothing is
// fetched again and no second connection is made. An interface of efir's own beside the
// graph's, answered by QueryInterface. Called on the GUI thread; no call waits.

#include "platform/com/Unknown.h"
#include "platform/media/FilterGraph.h"

inline constexpr IID IID_ITimeShift{
    0x6D2B8E47, 0x3A91, 0x4F0C, {0xB5, 0x62, 0x1E, 0x7C, 0x94, 0xD0, 0x3B, 0x58}};

// The graph's stream cannot do what was asked now.
constexpr HRESULT VFW_E_WRONG_STATE = static_cast<HRESULT>(0x80040227);

// Where a recording stands.
enum class RecordingState : LONG {
  Off,
  On,
  // Ended as its disk had no more room, or as its file could not be written.
  DiskFull,
  Unwritable,
  // The engine cannot record this stream.
  Impossible,
};

class ITimeShift : public IUnknown {
 public:
  // VFW_E_WRONG_STATE while the stream is not kept (none is open, or the engine holds
  // nothing of it): it can be neither paused nor gone back in.
  virtual HRESULT Pause() = 0;
  virtual HRESULT Play() = 0;
  virtual HRESULT get_Paused(bool* paused) = 0;
  // Moves playback by `seconds` (back when negative) to a key frame within what is kept; a
  // step that reaches live plays at live.
  virtual HRESULT Step(LONG seconds) = 0;
  virtual HRESULT PlayLive() = 0;
  // How far playback stands behind live, in milliseconds; 0 at live.
  virtual HRESULT get_BehindLive(LONG* milliseconds) = 0;

  // Records the stream from what is shown on, as it came, into the MPEG-TS file `path`
  // (made anew), until StopRecording, the stream's end or the graph's.
  virtual HRESULT StartRecording(LPCWSTR path) = 0;
  virtual HRESULT StopRecording() = 0;
  virtual HRESULT get_Recording(RecordingState* state) = 0;

 protected:
  ~ITimeShift() = default;
};
