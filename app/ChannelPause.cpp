/*
 * Both actions rest on the playback engine; a missing time shift or a failed query counts as not
 * paused.
 */
#include "app/ChannelPause.h"

#include "playback/GraphTimeShift.h"

bool ChannelPaused() {
  const ComPtr<ITimeShift> timeShift = PlayingTimeShift();
  bool paused = false;
  return timeShift && SUCCEEDED(timeShift->get_Paused(&paused)) && paused;
}

bool PauseChannel() { return PausePlayback(); }

bool ResumeChannel() { return ChannelPaused() && ResumePlayback(); }
