#include "channels/playlist/PlaylistImport.h"

#include "app/ConnectionFailed.h"
#include "channels/list/ValueListEditor.h"
#include "platform/forms/BusyScope.h"
#include "platform/streams/AddressParts.h"
#include "platform/streams/M3uPlaylist.h"
#include "platform/streams/PlaylistSource.h"

namespace {

// However the server behaves, a dropped URL is given up on after this time.
constexpr int kFetchMilliseconds = 10'000;

void Append(TValueListEditor& list, const std::vector<PlaylistEntry>& entries) {
  list.ReserveRows(static_cast<int>(entries.size()));
  for (const PlaylistEntry& entry : entries) list.InsertRow(entry.name, entry.address, true);
}

std::vector<PlaylistEntry> ChannelsOf(const QString& address) {
  BusyScope busy;
  PlaylistSource source =
      ReadPlaylistSource(address, QDeadlineTimer(kFetchMilliseconds),
                         [&busy](int maxMilliseconds) { busy.ProcessEvents(maxMilliseconds); });
  switch (source.kind) {
    case PlaylistSource::Kind::Unreadable:
      return {};
    case PlaylistSource::Kind::Stream:
      return {{LastPathPart(address), address}};
    case PlaylistSource::Kind::Playlist:
      break;
  }
  M3uPlaylist playlist = ParseM3u(std::move(source.bytes), source.location);
  if (playlist.hls) return {{LastPathPart(address), address}};
  return std::move(playlist.entries);
}

}  // namespace

void ImportDropped(TValueListEditor& list, const QString& address) {
  const std::vector<PlaylistEntry> channels = ChannelsOf(address);
  if (channels.empty()) {
    SayConnectionFailed();
    return;
  }
  Append(list, channels);
}
