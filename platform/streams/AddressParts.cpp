/*
 * Decides what an address is from its text alone, without touching the network or the disk. The
 * scheme tests rest on SchemeLength, and the playlist and name functions first cut off header
 * fields with SplitAtFields.
 */
#include "platform/streams/AddressParts.h"

#include <QUrl>
#include <array>

namespace {

qsizetype SchemeLength(QStringView address) {
  const qsizetype colon = address.indexOf(u':');
  if (colon < 2) return -1;
  if (!address.front().isLetter() || address.front().unicode() > 0x7f) return -1;
  for (const QChar c : address.first(colon)) {
    const bool allowed =
        (c.unicode() < 0x80 && c.isLetterOrNumber()) || c == u'+' || c == u'-' || c == u'.';
    if (!allowed) return -1;
  }
  return colon;
}

}  // namespace

bool HasScheme(QStringView address) { return SchemeLength(address) > 0; }

bool IsNetworkAddress(QStringView address) {
  static constexpr std::array<QStringView, 18> networkSchemes{
      u"http",  u"https", u"mms",    u"mmsh", u"mmst", u"rtsp", u"rtsps", u"rtmp", u"rtmps",
      u"rtmpe", u"rtmpt", u"rtmpte", u"rtp",  u"udp",  u"srt",  u"ftp",   u"tcp",  u"tls"};
  const qsizetype length = SchemeLength(address);
  // The slashes are required: "udp:host" has a scheme but is no network address.
  if (length <= 0 || !address.sliced(length).startsWith(u"://")) return false;
  const QStringView scheme = address.first(length);
  for (const QStringView known : networkSchemes)
    if (scheme.compare(known, Qt::CaseInsensitive) == 0) return true;
  return false;
}

bool IsHttpAddress(QStringView address) {
  return address.startsWith(u"http://", Qt::CaseInsensitive) ||
         address.startsWith(u"https://", Qt::CaseInsensitive);
}

bool IsPlaylistPath(const QString& path) {
  return path.endsWith(u".m3u", Qt::CaseInsensitive) ||
         path.endsWith(u".m3u8", Qt::CaseInsensitive);
}

bool IsPlaylistName(const QString& address) {
  return IsPlaylistPath(QUrl(SplitAtFields(QStringView(address)).location.toString()).path());
}

bool IsFileUrl(QStringView address) { return address.startsWith(u"file:", Qt::CaseInsensitive); }

QString LastPathPart(const QString& address) {
  // Header fields after a "|" are no part of the path.
  const QString location = SplitAtFields(QStringView(address)).location.toString();
  // A local path is not parsed as a URL, where a "?" or "#" in a file name would start a query or
  // fragment.
  const QUrl url = HasScheme(location) ? QUrl(location) : QUrl::fromLocalFile(location);
  // Decoded for reading, but a line break or another control character stays encoded: the
  // name is one line.
  const QString part = url.fileName(QUrl::PrettyDecoded);
  return part.isEmpty() ? address : part;
}
