#include "channels/playlist/PlaylistImport.h"

#include <QSet>
#include <utility>

#include "channels/list/ValueListEditor.h"
#include "platform/forms/Dialogs.h"
#include "platform/media/PlaylistSource.h"
#include "platform/playlist/AddressParts.h"
#include "platform/playlist/M3uPlaylist.h"

namespace {

// However the server behaves, a dropped URL is given up on after this time.
constexpr int kFetchMilliseconds = 10'000;

using Channel = std::pair<QString, QString>;  // name, address

// Looked up once per dropped entry: a list of 200,000 rows is not scanned for each.
QSet<Channel> ChannelsIn(const TValueListEditor& list) {
  QSet<Channel> channels;
  channels.reserve(list.RowCount());
  for (int row = 1; row < list.RowCount(); ++row)
    channels.insert({list.Cells(0, row), list.Cells(1, row)});
  return channels;
}

// A channel whose name and address are both in the list already is not added again.
void Append(TValueListEditor& list, const std::vector<PlaylistEntry>& entries) {
  QSet<Channel> present = ChannelsIn(list);
  list.ReserveRows(static_cast<int>(entries.size()));
  for (const PlaylistEntry& entry : entries) {
    Channel channel{entry.name, entry.address};
    if (present.contains(channel)) continue;
    list.InsertRow(entry.name, entry.address, true);
    present.insert(std::move(channel));
  }
}

std::vector<PlaylistEntry> ChannelsOf(const QString& address) {
  PlaylistSource source = ReadPlaylistSource(address, QDeadlineTimer(kFetchMilliseconds));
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
    ShowMessage(QStringLiteral("Ошибка подключения."));
    return;
  }
  Append(list, channels);
}
