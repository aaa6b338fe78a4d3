#include "platform/streams/PlaylistSource.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <memory>

#include "platform/streams/AddressParts.h"
#include "platform/streams/M3uPlaylist.h"
#include "platform/streams/StreamAddress.h"

namespace {

bool NamedAsPlaylist(const QUrl& location) {
  const QString path = location.path();
  return path.endsWith(u".m3u", Qt::CaseInsensitive) ||
         path.endsWith(u".m3u8", Qt::CaseInsensitive);
}

// A stream named by its kind of media is no playlist: looking at it would cost a connection of
// its own before the engine's, on every switch to the channel.
bool NamedAsMedia(const QUrl& location) {
  static const QStringList kMediaSuffixes{"ts",  "m2ts", "mts", "mp4", "m4v",  "mkv", "webm",
                                          "flv", "avi",  "mov", "mpg", "mpeg", "asf", "wmv",
                                          "mp3", "aac",  "m4a", "ogg", "opus", "flac"};
  return kMediaSuffixes.contains(QFileInfo(location.path()).suffix(), Qt::CaseInsensitive);
}

bool TypedAsPlaylist(const QNetworkReply& reply) {
  return reply.header(QNetworkRequest::ContentTypeHeader)
      .toString()
      .contains(u"mpegurl", Qt::CaseInsensitive);
}

bool StartsAsPlaylist(const QByteArray& bytes) {
  const QByteArrayView text =
      bytes.startsWith("\xEF\xBB\xBF") ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes);
  return text.startsWith("#EXTM3U");
}

// Until this much has come, the first line cannot tell a playlist from a stream.
constexpr qsizetype kHeadBytes = 10;

constexpr qsizetype kReadSlack = qsizetype{1024} * 1024;

PlaylistSource Playlist(QByteArray bytes, const QUrl& location) {
  BoundPlaylistBytes(bytes);
  return {PlaylistSource::Kind::Playlist, std::move(bytes), location};
}

PlaylistSource ReadLocal(const QString& path) {
  const QUrl location = QUrl::fromLocalFile(path);
  // Only a regular file is looked into: opening a FIFO or a device could wait for good.
  const QFileInfo info(path);
  if (info.exists() && !info.isFile()) return {};
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return {
        NamedAsPlaylist(location) ? PlaylistSource::Kind::Unreadable : PlaylistSource::Kind::Stream,
        {},
        location};
  }
  QByteArray head = file.read(kHeadBytes);
  if (!NamedAsPlaylist(location) && !StartsAsPlaylist(head)) return {};
  return Playlist(head + file.read(kMaxPlaylistBytes + 1 - head.size()), location);
}

// No transfer timeout of its own: the caller's deadline ends the wait, so that a caller that
// sees the deadline passed knows the fetch is over, never the other way round.
QNetworkRequest RequestFor(const QString& address) {
  const StreamAddress stream = SplitStreamAddress(address.toUtf8());
  QNetworkRequest request(QUrl(QString::fromUtf8(stream.location)));
  if (!stream.userAgent.isEmpty()) request.setRawHeader("User-Agent", stream.userAgent);
  if (!stream.referrer.isEmpty()) request.setRawHeader("Referer", stream.referrer);
  for (const HeaderField& field : stream.otherFields) request.setRawHeader(field.name, field.value);
  return request;
}

PlaylistSource Fetch(const QString& address, QDeadlineTimer deadline, const EventWait& wait) {
  QNetworkAccessManager network;
  const QNetworkRequest request = RequestFor(address);
  const bool named = NamedAsPlaylist(request.url());
  std::unique_ptr<QNetworkReply> reply(network.get(request));
  // Past the bound the reply reads no further. It stops short of its buffer's size by up to
  // the size of what the network gave it last, so the buffer holds more than the bound.
  reply->setReadBufferSize(kMaxPlaylistBytes + kReadSlack);
  bool goOn = true;
  while (goOn && !reply->isFinished() && !deadline.hasExpired() &&
         reply->bytesAvailable() <= kMaxPlaylistBytes) {
    // A stream that is no playlist is left alone as soon as its first bytes show it.
    if (!named && reply->bytesAvailable() >= kHeadBytes && !TypedAsPlaylist(*reply) &&
        !StartsAsPlaylist(reply->peek(kHeadBytes)))
      return {};
    goOn = wait(static_cast<int>(deadline.remainingTime()));
  }
  const bool complete = reply->isFinished() || reply->bytesAvailable() > kMaxPlaylistBytes;
  if (!complete || reply->error() != QNetworkReply::NoError)
    return {named ? PlaylistSource::Kind::Unreadable : PlaylistSource::Kind::Stream, {}, {}};
  QByteArray bytes = reply->readAll();
  if (!named && !TypedAsPlaylist(*reply) && !StartsAsPlaylist(bytes)) return {};
  return Playlist(std::move(bytes), reply->url());
}

}  // namespace

PlaylistSource ReadPlaylistSource(const QString& address, QDeadlineTimer deadline,
                                  const EventWait& wait) {
  if (IsHttpAddress(address)) {
    if (NamedAsMedia(QUrl(QString::fromUtf8(SplitStreamAddress(address.toUtf8()).location))))
      return {};
    return Fetch(address, deadline, wait);
  }
  if (IsFileUrl(address)) return ReadLocal(QUrl(address).toLocalFile());
  if (!HasScheme(address)) return ReadLocal(address);
  return {};
}
