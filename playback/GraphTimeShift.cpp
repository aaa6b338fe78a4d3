/*
 * Pausing and resuming look up the time shift of the current graph on each call, keeping no
 * reference, so they follow a change of channel.
 */
#include "playback/GraphTimeShift.h"

#include "playback/PlaybackGraph.h"

ComPtr<ITimeShift> PlayingTimeShift() {
  ComPtr<ITimeShift> timeShift;
  if (GraphBuilder) GraphBuilder->QueryInterface(IID_ITimeShift, timeShift.Receive());
  return timeShift;
}

bool PausePlayback() {
  const ComPtr<ITimeShift> timeShift = PlayingTimeShift();
  return timeShift && SUCCEEDED(timeShift->Pause());
}

bool ResumePlayback() {
  const ComPtr<ITimeShift> timeShift = PlayingTimeShift();
  return timeShift && SUCCEEDED(timeShift->Play());
}
