// M3U playlists as a drop or a fetch hands them over: from a file or from the network, cut to
// their bound as the callers cut them.

#include <QUrl>
#include <cstddef>
#include <cstdint>

#include "Require.h"
#include "platform/streams/AddressParts.h"
#include "platform/streams/M3uPlaylist.h"
#include "platform/streams/StreamAddress.h"

namespace {

// What would end a line of the channel file, or a header field sent with the address.
bool OneLine(const QString& text) { return !text.contains(u'\r') && !text.contains(u'\n'); }

bool SafeField(const QByteArray& text) {
  return !text.contains('\r') && !text.contains('\n') && !text.contains('\0');
}

// The header fields the address is sent with, as the request is made.
void RequireSafeFields(const QString& address) {
  const StreamAddress split = SplitStreamAddress(address.toUtf8());
  Require(SafeField(split.userAgent) && SafeField(split.referrer),
          "the user agent and the referrer hold no CR, LF or NUL");
  for (const HeaderField& field : split.otherFields)
    Require(SafeField(field.name) && SafeField(field.value), "header fields hold no CR, LF or NUL");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte tells where the playlist came from.
  const bool network = (data[0] & 1) != 0;
  const QUrl location = network ? QUrl("http://provider.example/lists/tv.m3u")
                                : QUrl::fromLocalFile("/home/user/Downloads/tv.m3u");
  QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  BoundPlaylistBytes(bytes);
  const M3uPlaylist playlist = ParseM3u(std::move(bytes), location);

  Require(playlist.entries.size() <= kMaxPlaylistEntries, "no more entries than the bound");
  for (const PlaylistEntry& entry : playlist.entries) {
    Require(!entry.address.isEmpty(), "every entry has an address");
    Require(OneLine(entry.address), "every address, with its header fields, is one line");
    Require(OneLine(entry.name), "every name is one line");
    RequireSafeFields(entry.address);
    if (network) Require(IsNetworkAddress(entry.address), "a fetched list keeps network addresses");
  }
  return 0;
}
