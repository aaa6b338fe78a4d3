#include "channels/playlist/PlaylistImport.h"

#include <QDeadlineTimer>
#include <QSet>
#include <QStringList>
#include <utility>

#include "app/ConnectionFailed.h"
#include "channels/list/ValueListEditor.h"
#include "platform/forms/BusyScope.h"
#include "platform/streams/AddressParts.h"
#include "platform/streams/M3uPlaylist.h"
#include "platform/streams/PlaylistSource.h"

namespace {

// However the servers behave, what is left of a drop is given up on after this time.
constexpr int kDropMilliseconds = 10'000;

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

// The fetch is cut short when a close or the session's end waits for the drop.
std::vector<PlaylistEntry> ChannelsOf(const QString& address, QDeadlineTimer deadline,
                                      BusyScope& busy) {
  PlaylistSource source = ReadPlaylistSource(address, deadline, [&busy](int maxMilliseconds) {
    return busy.ProcessEventsUnlessClosing(maxMilliseconds);
  });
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

enum class DropOutcome { AllCame, SomeFailed, Closing };

// Appends the channels of each address in turn, until the drop's bound, or until a close or the
// session's end waits for the drop, which then gives up what is left of it.
DropOutcome ImportEach(TValueListEditor& list, const QStringList& addresses) {
  // One wait for the whole drop, so that a close is held until the drop is over rather than
  // carried out (and held again) between two addresses.
  BusyScope busy;
  const QDeadlineTimer deadline(kDropMilliseconds);
  DropOutcome outcome = DropOutcome::AllCame;
  for (const QString& address : addresses) {
    if (deadline.hasExpired()) return DropOutcome::SomeFailed;
    const std::vector<PlaylistEntry> channels = ChannelsOf(address, deadline, busy);
    if (BusyScope::CloseWaiting()) return DropOutcome::Closing;
    if (channels.empty())
      outcome = DropOutcome::SomeFailed;
    else
      Append(list, channels);
  }
  return outcome;
}

}  // namespace

void ImportDropped(TValueListEditor& list, const QStringList& addresses) {
  // A close that waited for the drop comes next; no box holds it up.
  if (ImportEach(list, addresses) == DropOutcome::SomeFailed) SayConnectionFailed();
}
