#include "platform/streams/M3uPlaylist.h"

#include <QDir>
#include <QHash>

#include "platform/streams/AddressParts.h"
#include "platform/text/TextDecoding.h"

namespace {

// The title of an #EXTINF line: what follows its first comma outside quoted attributes. The
// title itself may hold commas and quotes.
QString ExtinfTitle(QStringView info) {
  // Commas inside quoted attributes are passed over: -1 group="News, local",Channel 5 gives
  // "Channel 5". Without a comma outside quotes the title is empty.
  bool quoted = false;
  for (qsizetype i = 0; i < info.size(); ++i) {
    if (info[i] == u'"') quoted = !quoted;
    if (info[i] == u',' && !quoted) return info.sliced(i + 1).trimmed().toString();
  }
  return {};
}

// The key="value" attributes of an #EXTINF or #EXTM3U line, keys in lower case; a value may
// also stand unquoted, up to a blank. On an #EXTINF line they end at the title's comma.
using Attributes = QHash<QString, QString>;

enum class AttributesEnd { AtTitle, AtLineEnd };

Attributes ReadAttributes(QStringView text, AttributesEnd end) {
  Attributes attributes;
  qsizetype i = 0;
  const auto atEnd = [&] {
    return i >= text.size() || (end == AttributesEnd::AtTitle && text[i] == u',');
  };
  while (!atEnd()) {
    if (text[i].isSpace()) {
      ++i;
      continue;
    }
    const qsizetype keyStart = i;
    while (!atEnd() && !text[i].isSpace() && text[i] != u'=') ++i;
    const QString key = text.sliced(keyStart, i - keyStart).toString().toLower();
    if (atEnd() || text[i] != u'=') continue;
    ++i;
    qsizetype valueStart = i;
    if (i < text.size() && text[i] == u'"') {
      valueStart = ++i;
      while (i < text.size() && text[i] != u'"') ++i;
      attributes.insert(key, text.sliced(valueStart, i - valueStart).trimmed().toString());
      if (i < text.size()) ++i;
    } else {
      while (!atEnd() && !text[i].isSpace()) ++i;
      attributes.insert(key, text.sliced(valueStart, i - valueStart).toString());
    }
  }
  return attributes;
}

// The guides a playlist's header names: each attribute a comma-separated list.
QStringList GuidesOf(const Attributes& header) {
  QStringList guides;
  for (const char16_t* key : {u"url-tvg", u"x-tvg-url"}) {
    for (const QStringView part :
         QStringView(header.value(QString::fromUtf16(key))).tokenize(u',')) {
      const QString guide = part.trimmed().toString();
      if (!guide.isEmpty() && !guides.contains(guide)) guides.append(guide);
    }
  }
  return guides;
}

// The header field an #EXTVLCOPT option or an #EXTINF attribute names, or null.
QString HeaderFieldOf(QStringView key) {
  for (const char16_t* agent : {u"http-user-agent", u"user-agent"}) {
    if (key.compare(QStringView(agent), Qt::CaseInsensitive) == 0)
      return QStringLiteral("User-Agent");
  }
  for (const char16_t* referrer : {u"http-referrer", u"http-referer", u"referer", u"referrer"}) {
    if (key.compare(QStringView(referrer), Qt::CaseInsensitive) == 0)
      return QStringLiteral("Referer");
  }
  return {};
}

// Whether the header fields after an address's "|" name `field`.
bool AddressNamesField(QStringView address, QStringView field) {
  const std::optional<QStringView> fields = SplitAtFields(address).fields;
  if (!fields) return false;
  for (const QStringView part : fields->tokenize(u'&')) {
    if (part.left(part.indexOf(u'=')).trimmed().compare(field, Qt::CaseInsensitive) == 0)
      return true;
  }
  return false;
}

// A header value in the form the address keeps after its "|": the characters that would
// end the value or the field, and control characters, percent-encoded.
QString EncodeHeaderValue(QStringView value) {
  QString encoded;
  encoded.reserve(value.size());
  for (const QChar c : value) {
    // The percent sign is encoded as well, so that decoding gives back the same text: "a&b"
    // becomes "a%26b", and a tab "%09".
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
      Info(line.sliced(8));
    } else if (line.startsWith(u"#EXTM3U")) {
      Header(line.sliced(7));
    } else if (line.startsWith(u"#EXTVLCOPT:")) {
      VlcOption(line.sliced(11));
    }
  }

  // Guides over http(s), and for a local playlist local files too, as paths; a playlist from
  // the network never names a file of this machine.
  void Header(QStringView header) {
    for (const QString& guide : GuidesOf(ReadAttributes(header, AttributesEnd::AtLineEnd))) {
      QString kept;
      if (IsHttpAddress(guide))
        kept = guide;
      else if (!network_ && IsFileUrl(guide))
        kept = QUrl(guide).toLocalFile();
      else if (!network_ && !HasScheme(guide))
        kept = Resolved(guide);
      if (!kept.isEmpty() && !playlist_.guides.contains(kept)) playlist_.guides.append(kept);
    }
  }

  void Info(QStringView info) {
    title_ = ExtinfTitle(info);
    Attributes attributes = ReadAttributes(info, AttributesEnd::AtTitle);
    guideId_ = attributes.value(QStringLiteral("tvg-id"));
    guideName_ = attributes.value(QStringLiteral("tvg-name"));
    logo_ = attributes.value(QStringLiteral("tvg-logo"));
    attributeHeaders_.clear();
    for (auto each = attributes.cbegin(); each != attributes.cend(); ++each) {
      const QString field = HeaderFieldOf(each.key());
      if (!field.isEmpty() && !each.value().isEmpty())
        attributeHeaders_.insert(field, each.value());
    }
  }

  void VlcOption(QStringView option) {
    const qsizetype equals = option.indexOf(u'=');
    if (equals < 0) return;
    const QString field = HeaderFieldOf(option.first(equals).trimmed());
    if (field.isEmpty()) return;
    headers_.append(field + u'=' + EncodeHeaderValue(option.sliced(equals + 1).trimmed()));
    headerFields_.append(field);
  }

  // The #EXTVLCOPT fields, then the attributes' fields that neither they nor the address give.
  QStringList HeadersFor(const QString& address) {
    QStringList headers = std::exchange(headers_, {});
    const QStringList explicitFields = std::exchange(headerFields_, {});
    const Attributes attributeHeaders = std::exchange(attributeHeaders_, {});
    for (const QString& field : {QStringLiteral("User-Agent"), QStringLiteral("Referer")}) {
      const auto value = attributeHeaders.constFind(field);
      if (value == attributeHeaders.cend() || explicitFields.contains(field) ||
          AddressNamesField(address, field))
        continue;
      headers.append(field + u'=' + EncodeHeaderValue(*value));
    }
    return headers;
  }

  void Entry(QStringView line) {
    QString address = Resolved(line);
    const QString title = std::exchange(title_, QString());
    PlaylistEntry entry{{},
                        {},
                        std::exchange(guideId_, QString()),
                        std::exchange(guideName_, QString()),
                        std::exchange(logo_, QString())};
    const QStringList headers = HeadersFor(address);
    if (network_ && !IsNetworkAddress(address)) return;
    if (!headers.isEmpty() && IsHttpAddress(address))
      address += (address.contains(u'|') ? u'&' : u'|') + headers.join(u'&');
    entry.name = title.isEmpty() ? LastPathPart(address) : title;
    entry.address = std::move(address);
    playlist_.entries.push_back(std::move(entry));
  }

  QString Resolved(QStringView line) const {
    // The order matters: an address with a scheme is kept as written, and only then is the rest
    // read as relative to a network location or as a local path.
    if (HasScheme(line)) return line.toString();
    if (network_) return location_.resolved(QUrl(line.toString())).toString();
    if (QDir::isAbsolutePath(line.toString())) return line.toString();
    // In /tv/lists/a.m3u the entry ../b.ts becomes /tv/b.ts.
    return QDir::cleanPath(Folder() + u'/' + line.toString());
  }

  QString Folder() const {
    const QString path = location_.toLocalFile();
    // Without the closing slash, which Resolved adds; a playlist in the root gives an empty
    // folder, and the path still starts with "/".
    return path.left(path.lastIndexOf(u'/'));
  }

  const QUrl location_;
  const bool network_;
  QString title_;
  QString guideId_;
  QString guideName_;
  QString logo_;
  QStringList headers_;
  QStringList headerFields_;
  Attributes attributeHeaders_;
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
  // A line cut in half would be read as a wrong address. When no line end lies within the bound,
  // nothing is left.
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
