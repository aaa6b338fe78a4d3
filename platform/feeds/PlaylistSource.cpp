#include "platform/feeds/PlaylistSource.h"

#include <QFile>
#include <QFileInfo>
#include <memory>

#include "platform/feeds/StreamFeed.h"
#include "platform/streams/AddressParts.h"
#include "platform/streams/M3uPlaylist.h"
#include "platform/streams/StreamAddress.h"

namespace {

// A stream named by its kind of media is no playlist: looking at it would cost a connection of
// its own before the engine's, on every switch to the channel.
bool NamedAsMedia(const QUrl& location) {
  static const QStringList kMediaSuffixes{"ts",  "m2ts", "mts", "mp4", "m4v",  "mkv", "webm",
                                          "flv", "avi",  "mov", "mpg", "mpeg", "asf", "wmv",
                                          "mp3", "aac",  "m4a", "ogg", "opus", "flac"};
  return kMediaSuffixes.contains(QFileInfo(location.path()).suffix(), Qt::CaseInsensitive);
}

QUrl LocationOf(const QString& address) {
  return QUrl(QString::fromUtf8(SplitStreamAddress(address.toUtf8()).location));
}

// Until this much has come, the first line cannot tell a playlist from a stream.
constexpr qsizetype kHeadBytes = StreamFeed::kPlaylistHeadBytes;

PlaylistSource Playlist(QByteArray bytes, const QUrl& location) {
  BoundPlaylistBytes(bytes);
  return {PlaylistSource::Kind::Playlist, std::move(bytes), location, {}};
}

PlaylistSource ReadLocal(const QString& path) {
  const QUrl location = QUrl::fromLocalFile(path);
  // Only a regular file is looked into: opening a FIFO or a device could wait for good.
  const QFileInfo info(path);
  if (info.exists() && !info.isFile()) return {};
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return {IsPlaylistPath(location.path()) ? PlaylistSource::Kind::Unreadable
                                            : PlaylistSource::Kind::Stream,
            {},
            location,
            {}};
  }
  QByteArray head = file.read(kHeadBytes);
  if (!IsPlaylistPath(location.path()) && !StartsAsPlaylist(head)) return {};
  return Playlist(head + file.read(kMaxPlaylistBytes + 1 - head.size()), location);
}

// What a server that sends nothing for the silence time is: to play, a connection that failed,
// which the engine's own try would wait for as long again; to import, a stream all the same.
enum class Silence { AStream, AFailure };

// One connection tells: the first bytes of a stream that is no playlist are kept with it, for
// the engine to read on from.
PlaylistSource Fetch(const QString& address, QDeadlineTimer deadline, const EventWait& wait,
                     const QByteArray& userAgent, Silence silence) {
  auto feed = std::make_shared<StreamFeed>(address.toUtf8(), userAgent);
  FeedBuffer& buffer = feed->Buffer();
  const bool named = IsPlaylistName(address);
  const auto playlist = [&feed] { return feed->HoldsPlaylist(); };
  if (!named) {
    feed->WaitFor([&buffer] { return buffer.Held() >= kHeadBytes; }, deadline, wait);
    if (silence == Silence::AFailure && buffer.Held() == 0 &&
        buffer.Outcomes().end == TransferEnd::Silent)
      return {PlaylistSource::Kind::Unreadable, {}, {}, {}};
    if (buffer.Held() >= kHeadBytes && !playlist()) {
      if (!feed->Playable()) return {};
      return {PlaylistSource::Kind::Stream, {}, {}, std::move(feed)};
    }
  }
  feed->WaitFor([&buffer] { return buffer.Held() > kMaxPlaylistBytes; }, deadline, wait);
  const bool complete =
      buffer.Ending() == FeedBuffer::End::Finished || buffer.Held() > kMaxPlaylistBytes;
  if (!complete)
    return {named ? PlaylistSource::Kind::Unreadable : PlaylistSource::Kind::Stream, {}, {}, {}};
  const QUrl location = buffer.Responses().location;
  if (!named && !playlist()) return {};
  return Playlist(buffer.TakeAll(), location);
}

}  // namespace

bool AddressNamedAsMedia(const QString& address) { return NamedAsMedia(LocationOf(address)); }

bool AddressNamedAsTransportStream(const QString& address) {
  // .m2ts and .mts name the Blu-ray and camcorder files of 192-byte packets, never a live
  // channel, and efir reads packets of 188 bytes only.
  return IsHttpAddress(address) &&
         QFileInfo(LocationOf(address).path()).suffix().compare(u"ts", Qt::CaseInsensitive) == 0;
}

PlaylistSource ReadPlaylistSource(const QString& address, QDeadlineTimer deadline,
                                  const EventWait& wait, const QByteArray& userAgent) {
  if (IsHttpAddress(address)) {
    if (AddressNamedAsMedia(address)) return {};
    return Fetch(address, deadline, wait, userAgent, Silence::AStream);
  }
  if (IsFileUrl(address)) return ReadLocal(QUrl(address).toLocalFile());
  if (!HasScheme(address)) return ReadLocal(address);
  return {};
}

PlaylistSource ReadSourceToPlay(const QString& address, QDeadlineTimer deadline,
                                const EventWait& wait, const QByteArray& userAgent) {
  const bool fetched = IsHttpAddress(address) &&
                       (!AddressNamedAsMedia(address) || AddressNamedAsTransportStream(address));
  if (fetched) return Fetch(address, deadline, wait, userAgent, Silence::AFailure);
  return ReadPlaylistSource(address, deadline, wait, userAgent);
}
