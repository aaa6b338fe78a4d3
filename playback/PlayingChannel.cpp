#include "playback/PlayingChannel.h"

#include "playback/PlaybackGraph.h"

PlayingChannel::PlayingChannel()
    : liveReturn_(LiveChannelSchedule,
                  [] {
                    if (MediaControl) MediaControl->Run();
                  }),
      screenAwake_(QStringLiteral("Просмотр канала")) {}

void PlayingChannel::GraphEvent(LONG code, LONG_PTR param1) {
  switch (code) {
    case EC_STREAM_BROKEN:
      // Comes before the return is scheduled, whose first pause may be 0 ms.
      neighbours_.Broken();
      liveReturn_.Broken();
      break;
    case EC_STREAM_PLAYING:
      liveReturn_.Playing();
      break;
    case EC_PICTURE_MOVING:
      if (param1 != 0) {
        screenAwake_.Hold();
      } else {
        screenAwake_.Release();
      }
      neighbours_.PictureMoving(param1 != 0);
      break;
    default:
      // A file or a recording that has reached its end stays there with its last picture.
      break;
  }
}
