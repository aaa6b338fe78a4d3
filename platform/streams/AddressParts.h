#pragma once

// What the layers that take addresses need to know of one: whether it names a stream on the
// network, or one over http(s), or a file: URL, and the name an entry gets when nothing better
// is known. The one place that decides each.

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>
#include <type_traits>

// An address split at its last "|": where the stream is, and the header fields for its server
// written after it ("User-Agent=Foo&Referer=..."), nullopt when it has no "|". The one place
// that splits an address so, as text or as bytes.
template <typename View>
struct AddressSplit {
  View location;
  std::optional<View> fields;
};

template <typename View>
AddressSplit<View> SplitAtFields(View address) {
  qsizetype bar = -1;
  if constexpr (std::is_same_v<View, QStringView>) {
    bar = address.lastIndexOf(u'|');
  } else {
    static_assert(std::is_same_v<View, QByteArrayView>);
    bar = address.lastIndexOf('|');
  }
  if (bar < 0) return {address, std::nullopt};
  return {address.first(bar), address.sliced(bar + 1)};
}

// Whether the address starts with a scheme ("http:", "udp:", "file:", ...). A one-letter
// prefix is no scheme: it is a drive letter.
bool HasScheme(QStringView address);

// Whether the address is a stream on the network (http, https, mms, rtsp, rtmp, rtp, udp,
// srt, tcp and their variants): never a local path, a file: URL or one of the engine's special
// schemes that reach local resources.
bool IsNetworkAddress(QStringView address);

// Whether the address is an http:// or https:// one, in any case.
bool IsHttpAddress(QStringView address);

// Whether a path names an M3U playlist (.m3u, .m3u8), in any case.
bool IsPlaylistPath(const QString& path);

// Whether a URL's path names an M3U playlist; header fields after a "|" and a query are no
// part of the path.
bool IsPlaylistName(const QString& address);

// Whether the address is a file: URL, in any case.
bool IsFileUrl(QStringView address);

// The last part of the address's path ("ch1.m3u8" of "http://host/live/ch1.m3u8?x=1",
// "list.m3u" of "/home/u/list.m3u"); the whole address when its path has no last part.
QString LastPathPart(const QString& address);
