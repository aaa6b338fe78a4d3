/*
 * Asks the global GraphBuilder for a sound interface anew on each call, so no reference here
 * outlives a change of graph.
 */
#include "playback/GraphSound.h"

#include "app/SoundLevel.h"
#include "platform/com/ComPtr.h"
#include "platform/media/VolumeScale.h"
#include "playback/PlaybackGraph.h"

namespace {

template <typename Interface>
ComPtr<Interface> GraphInterface(REFIID iid) {
  ComPtr<Interface> found;
  // With no graph, or when the query yields nothing, the result stays empty; callers test it
  // before use.
  if (GraphBuilder) GraphBuilder->QueryInterface(iid, found.Receive());
  return found;
}

// The index of the track that plays; 0 when the engine has not told of one yet.
LONG EnabledTrack(IAMStreamSelect& tracks, LONG count) {
  for (LONG index = 0; index < count; ++index) {
    DWORD flags = 0;
    tracks.Info(index, &flags, nullptr, nullptr);
    if (flags & AMSTREAMSELECTINFO_ENABLED) return index;
  }
  return 0;
}

}  // namespace

void SetGraphVolume() {
  const ComPtr<IBasicAudio> audio = GraphInterface<IBasicAudio>(IID_IBasicAudio);
  if (audio) audio->put_Volume(SoundOff ? kSilentVolume : VolumeOfPercent(SoundVolume));
}

std::optional<SoundTrackShown> NextSoundTrack() {
  const ComPtr<IAMStreamSelect> tracks = GraphInterface<IAMStreamSelect>(IID_IAMStreamSelect);
  DWORD count = 0;
  // A count of zero must leave here, since it is the divisor of the remainder below.
  if (!tracks || FAILED(tracks->Count(&count)) || count == 0) return std::nullopt;
  const auto total = static_cast<LONG>(count);
  // With three tracks and index 2 playing, (2 + 1) % 3 gives 0, the first; with one track it gives
  // 0 again.
  const LONG next = (EnabledTrack(*tracks.Get(), total) + 1) % total;
  tracks->Enable(next, AMSTREAMSELECTENABLE_ENABLE);
  SoundTrackShown shown{static_cast<int>(next) + 1, static_cast<int>(total), {}, {}};
  tracks->Info(next, nullptr, &shown.language, &shown.title);
  return shown;
}
