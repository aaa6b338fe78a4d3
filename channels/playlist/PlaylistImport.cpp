#include "channels/playlist/PlaylistImport.h"

#include <QDeadlineTimer>
#include <QSet>
#include <QStringList>
#include <utility>

#include "app/ConnectionFailed.h"
#include "channels/GuideSettings.h"
#include "channels/guide/DroppedGuide.h"
#include "channels/guide/ProgrammeGuide.h"
#include "channels/list/ValueListEditor.h"
#include "platform/feeds/PlaylistSource.h"
#include "platform/forms/BusyScope.h"
#include "platform/streams/AddressParts.h"
#include "platform/streams/M3uPlaylist.h"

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

// What a dropped address brought: channels for the list and the guides they name, or a
// programme guide.
struct Dropped {
  std::vector<PlaylistEntry> channels;
  QStringList guides = {};
  bool isGuide = false;
};

// Keeps the guides a drop names or is, and what its channels tell the guide of themselves,
// once they are in the list, so that the guide is read for them.
void TakeGuidesOf(const Dropped& dropped) {
  std::vector<std::pair<QString, GuideTie>> ties;
  for (const PlaylistEntry& entry : dropped.channels) {
    if (!entry.guideId.isEmpty() || !entry.guideName.isEmpty() || !entry.logo.isEmpty())
      ties.emplace_back(entry.address, GuideTie{entry.guideId, entry.guideName, entry.logo});
  }
  const bool tied = Guide && Guide->Tie(ties);
  const bool added = !AddGuideAddresses(dropped.guides).isEmpty();
  if ((tied || added) && Guide) Guide->Rebuild();
}

// The fetch is cut short when a close or the session's end waits for the drop.
Dropped ContentOf(const QString& address, QDeadlineTimer deadline, BusyScope& busy) {
  const auto wait = [&busy](int maxMilliseconds) {
    return busy.ProcessEventsUnlessClosing(maxMilliseconds);
  };
  if (!HasScheme(address) && HoldsGuide(address, deadline, wait)) return {{}, {address}, true};
  PlaylistSource source = ReadPlaylistSource(address, deadline, wait);
  switch (source.kind) {
    case PlaylistSource::Kind::Unreadable:
      return {};
    case PlaylistSource::Kind::Stream:
      // What is no playlist and no stream that plays may be a guide.
      if (!source.feed && IsHttpAddress(address) && !AddressNamedAsMedia(address) &&
          HoldsGuide(address, deadline, wait))
        return {{}, {address}, true};
      return {{{LastPathPart(address), address}}};
    case PlaylistSource::Kind::Playlist:
      break;
  }
  M3uPlaylist playlist = ParseM3u(std::move(source.bytes), source.location);
  if (playlist.hls) return {{{LastPathPart(address), address}}};
  return {std::move(playlist.entries), std::move(playlist.guides)};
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
    const Dropped dropped = ContentOf(address, deadline, busy);
    if (BusyScope::CloseWaiting()) return DropOutcome::Closing;
    if (!dropped.isGuide && dropped.channels.empty())
      outcome = DropOutcome::SomeFailed;
    else
      Append(list, dropped.channels);
    TakeGuidesOf(dropped);
  }
  return outcome;
}

}  // namespace

void ImportDropped(TValueListEditor& list, const QStringList& addresses) {
  // A close that waited for the drop comes next; no box holds it up.
  if (ImportEach(list, addresses) == DropOutcome::SomeFailed) SayConnectionFailed();
}
