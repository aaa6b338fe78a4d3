#include "channels/playlist/PlaylistImport.h"

#include "channels/list/ValueListEditor.h"
#include "channels/playlist/AddressParts.h"
#include "channels/playlist/DroppedSource.h"
#include "channels/playlist/M3uPlaylist.h"
#include "platform/forms/Dialogs.h"

namespace {

void Append(TValueListEditor& list, const std::vector<PlaylistEntry>& entries) {
  list.ReserveRows(static_cast<int>(entries.size()));
  for (const PlaylistEntry& entry : entries) list.InsertRow(entry.name, entry.address, true);
}

std::vector<PlaylistEntry> ChannelsOf(const QString& address) {
  const DroppedSource source = ReadDropped(address);
  switch (source.kind) {
    case DroppedSource::Kind::Unreadable:
      return {};
    case DroppedSource::Kind::Stream:
      return {{LastPathPart(address), address}};
    case DroppedSource::Kind::Playlist:
      break;
  }
  M3uPlaylist playlist = ParseM3u(source.bytes, source.location);
  if (playlist.hls) return {{LastPathPart(address), address}};
  return std::move(playlist.entries);
}

}  // namespace

void ImportDropped(TValueListEditor& list, const QString& address) {
  const std::vector<PlaylistEntry> channels = ChannelsOf(address);
  if (channels.empty()) {
    ShowMessage(QStringLiteral("Ошибка подключения."));
    return;
  }
  Append(list, channels);
}
