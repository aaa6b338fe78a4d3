#include "platform/feeds/PlaylistResolver.h"

#include <QString>
#include <QUrl>
#include <algorithm>
#include <utility>

#include "platform/feeds/PlaylistSource.h"
#include "platform/feeds/StreamFeed.h"
#include "platform/hls/HlsPlaylist.h"
#include "platform/streams/AddressParts.h"
#include "platform/streams/M3uPlaylist.h"
#include "platform/streams/StreamAddress.h"

namespace {

// However many of a playlist's entries fail, one choice tries no more of them than this.
constexpr qsizetype kMaxTriedEntries = 20;

// The engine's descriptor sources would read or close one of the program's own files, its
// connection to the window system among them: fd:// and fdclose://, also inside the engine's
// wrappers (slice://, edl://), and FFmpeg's pipe: behind the engine's lavf:// and ffmpeg://. A
// network address names only its server.
bool NamesDescriptor(const QByteArray& address) {
  if (IsNetworkAddress(QString::fromUtf8(address))) return false;
  const QByteArray lower = address.toLower();
  const bool throughFfmpeg = lower.contains("lavf://") || lower.contains("ffmpeg://");
  return lower.contains("fd://") || lower.contains("fdclose://") ||
         (throughFfmpeg && lower.contains("pipe:"));
}

// The header fields typed after an http(s) address, with their "|"; empty when it has none.
QByteArray TypedFields(const QByteArray& address) {
  return address.sliced(SplitStreamAddress(address).location.size());
}

// A stream or a file, never one of the engine's special sources (filters, descriptors, its
// own playlists), which the user's own typing may name but a playlist may not.
bool IsStreamOrFile(const QString& address) {
  return IsNetworkAddress(address) || !HasScheme(address) || IsFileUrl(address);
}

QByteArray WithFields(const QString& entry, const QUrl& playlist, const QByteArray& fields) {
  QByteArray address = entry.toUtf8();
  if (fields.isEmpty() || address.contains('|')) return address;
  const QUrl url(entry);
  const bool http = url.scheme() == u"http" || url.scheme() == u"https";
  return http && url.host() == playlist.host() ? address + fields : address;
}

struct Look {
  enum class Kind { Stream, M3u, Unreadable };
  Kind kind = Kind::Stream;
  QList<QByteArray> entries;         // of an M3U playlist
  std::shared_ptr<StreamFeed> feed;  // of a stream
};

// A live HLS channel is read on from the playlist the look fetched, once its first segment
// comes; one that is not plain, or gives no segment in time, goes to the engine as typed.
Look ReadLiveHls(const QByteArray& address, const PlaylistSource& source, QDeadlineTimer deadline,
                 const EventWait& wait, const QByteArray& userAgent) {
  auto feed =
      std::make_shared<StreamFeed>(address, userAgent, HlsStart{source.bytes, source.location});
  const FeedBuffer& buffer = feed->Buffer();
  feed->WaitFor([&buffer] { return buffer.Held() > 0; }, deadline, wait);
  if (buffer.Held() == 0) return {};
  return {Look::Kind::Stream, {}, std::move(feed)};
}

Look LookAt(const QByteArray& address, QDeadlineTimer deadline, const EventWait& wait,
            const QByteArray& userAgent) {
  PlaylistSource source = ReadSourceToPlay(QString::fromUtf8(address), deadline, wait, userAgent);
  switch (source.kind) {
    case PlaylistSource::Kind::Unreadable:
      return {Look::Kind::Unreadable, {}, {}};
    case PlaylistSource::Kind::Stream:
      return {Look::Kind::Stream, {}, std::move(source.feed)};
    case PlaylistSource::Kind::Playlist:
      break;
  }
  const M3uPlaylist playlist = ParseM3u(source.bytes, source.location);
  if (playlist.hls) {
    // Header tags alone name nothing that could ever play.
    const HlsPlaylist hls = ParseHls(source.bytes, source.location);
    if (hls.segments.empty() && hls.variants.empty()) return {Look::Kind::Unreadable, {}, {}};
    return ReadLiveHls(address, source, deadline, wait, userAgent);
  }
  const QByteArray fields = TypedFields(address);
  Look look{Look::Kind::M3u, {}, {}};
  look.entries.reserve(static_cast<qsizetype>(playlist.entries.size()));
  for (const PlaylistEntry& entry : playlist.entries) {
    if (IsStreamOrFile(entry.address))
      look.entries.append(WithFields(entry.address, source.location, fields));
  }
  return look;
}

}  // namespace

PlaylistResolver::PlaylistResolver(QByteArray address, QDeadlineTimer deadline, EventWait wait,
                                   QByteArray userAgent)
    : address_(std::move(address)),
      deadline_(deadline),
      wait_(std::move(wait)),
      userAgent_(std::move(userAgent)) {}

std::optional<QByteArray> PlaylistResolver::Next() {
  feed_.reset();
  if (!typedLookedAt_) {
    typedLookedAt_ = true;
    if (NamesDescriptor(address_)) return std::nullopt;
    Look look = LookAt(address_, deadline_, wait_, userAgent_);
    if (look.kind == Look::Kind::Stream) {
      feed_ = std::move(look.feed);
      return address_;
    }
    entries_ = std::move(look.entries);
  }
  while (nextEntry_ < std::min(entries_.size(), kMaxTriedEntries) && !deadline_.hasExpired()) {
    QByteArray entry = std::exchange(entries_[nextEntry_++], {});
    // A playlist in a playlist would reach the engine whole.
    Look look = LookAt(entry, deadline_, wait_, userAgent_);
    if (look.kind == Look::Kind::Stream) {
      feed_ = std::move(look.feed);
      return entry;
    }
  }
  return std::nullopt;
}
