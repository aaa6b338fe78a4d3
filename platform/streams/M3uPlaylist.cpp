#include "platform/streams/M3uPlaylist.h"

#include <QDir>

#include "platform/streams/AddressParts.h"
#include "platform/text/TextDecoding.h"

namespace {

// The title of an #EXTINF line: what follows its first comma outside quoted attributes. The
// title itself may hold commas and quotes.
QString ExtinfTitle(QStringView info) {
  bool quoted = false;
  for (qsizetype i = 0; i < info.size(); ++i) {
    if (info[i] == u'"') quoted = !quoted;
    if (info[i] == u',' && !quoted) return info.sliced(i + 1).trimmed().toString();
  }
  return {};
}

// A header value in the form the address keeps after its "|": the characters that would
// end the value or the field, and control characters, percent-encoded.
QString EncodeHeaderValue(QStringView value) {
  QString encoded;
  encoded.reserve(value.size());
  for (const QChar c : value) {
    if (c == u'%' || c == u'&' || c == u'|' || c == u'=' || c.unicode() < 0x20 ||
        c.unicode() == 0x7f) {
      encoded += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
    } else {
      encoded += c;
    }
  }
  return encoded;
}

class M3uReader {
 public:
  explicit M3uReader(const QUrl& location)
      : location_(location), network_(!location.isLocalFile()) {}

  void Line(QStringView line) {
    if (line.isEmpty()) return;
    if (line.startsWith(u'#')) {
      Directive(line);
    } else {
      Entry(line);
    }
  }

  M3uPlaylist Take() { return std::move(playlist_); }
  bool Full() const { return playlist_.entries.size() >= kMaxPlaylistEntries; }

 private:
  void Directive(QStringView line) {
    if (line.startsWith(u"#EXT-X-")) {
      playlist_.hls = true;
    } else if (line.startsWith(u"#EXTINF:")) {
      title_ = ExtinfTitle(line.sliced(8));
    } else if (line.startsWith(u"#EXTVLCOPT:")) {
      VlcOption(line.sliced(11));
    }
  }

  void VlcOption(QStringView option) {
    const qsizetype equals = option.indexOf(u'=');
    if (equals < 0) return;
    const QStringView key = option.first(equals).trimmed();
    const QString value = EncodeHeaderValue(option.sliced(equals + 1).trimmed());
    if (key.compare(u"http-user-agent", Qt::CaseInsensitive) == 0) {
      headers_.append(QStringLiteral("User-Agent=") + value);
    } else if (key.compare(u"http-referrer", Qt::CaseInsensitive) == 0) {
      headers_.append(QStringLiteral("Referer=") + value);
    }
  }

  void Entry(QStringView line) {
    QString address = Resolved(line);
    const QString title = std::exchange(title_, QString());
    const QStringList headers = std::exchange(headers_, {});
    if (network_ && !IsNetworkAddress(address)) return;
    if (!headers.isEmpty() && IsHttpAddress(address))
      address += (address.contains(u'|') ? u'&' : u'|') + headers.join(u'&');
    playlist_.entries.push_back({title.isEmpty() ? LastPathPart(address) : title, address});
  }

  QString Resolved(QStringView line) const {
    if (HasScheme(line)) return line.toString();
    if (network_) return location_.resolved(QUrl(line.toString())).toString();
    if (QDir::isAbsolutePath(line.toString())) return line.toString();
    return QDir::cleanPath(Folder() + u'/' + line.toString());
  }

  QString Folder() const {
    const QString path = location_.toLocalFile();
    return path.left(path.lastIndexOf(u'/'));
  }

  const QUrl location_;
  const bool network_;
  QString title_;
  QStringList headers_;
  M3uPlaylist playlist_;
};

}  // namespace

bool StartsAsPlaylist(const QByteArray& bytes) {
  const QByteArrayView text =
      bytes.startsWith("\xEF\xBB\xBF") ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes);
  return text.startsWith("#EXTM3U");
}

bool TypedAsPlaylist(const QByteArray& contentType) {
  return QString::fromLatin1(contentType).contains(u"mpegurl", Qt::CaseInsensitive);
}

void BoundPlaylistBytes(QByteArray& bytes) {
  if (bytes.size() <= kMaxPlaylistBytes) return;
  bytes.truncate(kMaxPlaylistBytes);
  bytes.truncate(bytes.lastIndexOf('\n') + 1);
}

M3uPlaylist ParseM3u(QByteArray bytes, const QUrl& location) {
  // Playlists come from the same Russian-language systems as channel files, in the same forms.
  const QString text = DecodeText(bytes);
  bytes.clear();
  M3uReader reader(location);
  // Lines end at LF, at CRLF, or at a CR alone, as old Mac files end them.
  for (const QStringView lines : QStringView(text).tokenize(u'\n')) {
    for (const QStringView line : lines.tokenize(u'\r')) {
      if (reader.Full()) break;
      reader.Line(line.trimmed());
    }
  }
  return reader.Take();
}
