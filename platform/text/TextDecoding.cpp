#include "platform/text/TextDecoding.h"

#include <iconv.h>

#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <optional>

namespace {

using CodePage = std::array<char16_t, 256>;

// One byte at a time, so that the one byte Windows-1251 leaves undefined (0x98) becomes a
// replacement character instead of ending the conversion.
CodePage BuildWindows1251Table() {
  CodePage table{};
  table.fill(QChar::ReplacementCharacter);
  for (int byte = 0; byte < 0x80; ++byte) table[byte] = static_cast<char16_t>(byte);
  iconv_t converter = iconv_open("UTF-16LE", "CP1251");
  // iconv's own failure value.
  const auto failed = reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr)
  if (converter == failed) return table;
  for (int byte = 0x80; byte < 256; ++byte) {
    char in = static_cast<char>(byte);
    std::array<unsigned char, 2> out{};
    char* inPointer = &in;
    auto* outPointer = reinterpret_cast<char*>(out.data());
    size_t inLeft = 1;
    size_t outLeft = out.size();
    if (iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) != static_cast<size_t>(-1))
      table[byte] = static_cast<char16_t>(out[0] | out[1] << 8);
  }
  iconv_close(converter);
  return table;
}

QString DecodeWindows1251(const QByteArray& bytes) {
  static const CodePage table = BuildWindows1251Table();
  QString text(bytes.size(), Qt::Uninitialized);
  QChar* out = text.data();
  for (const char byte : bytes) *out++ = QChar(table[static_cast<unsigned char>(byte)]);
  return text;
}

QString DecodeUtf16(QStringDecoder::Encoding encoding, QByteArrayView bytes) {
  QStringDecoder utf16(encoding, QStringDecoder::Flag::Stateless);
  return utf16.decode(bytes);
}

// UTF-16 without a byte order mark, told by its NUL bytes: the Latin letters, digits and
// punctuation of keys, tags and addresses each have a NUL as their high byte, which stands
// first in big-endian units and second in little-endian ones. Text in a byte encoding has
// next to no NULs, and never on one side of the pairs only.
std::optional<QStringDecoder::Encoding> Utf16WithoutMark(QByteArrayView bytes) {
  constexpr qsizetype kSampleUnits = 2048;
  const qsizetype units = std::min(bytes.size() / 2, kSampleUnits);
  qsizetype firstNuls = 0;
  qsizetype secondNuls = 0;
  for (qsizetype unit = 0; unit < units; ++unit) {
    firstNuls += bytes[2 * unit] == '\0' ? 1 : 0;
    secondNuls += bytes[2 * unit + 1] == '\0' ? 1 : 0;
  }
  // At least a quarter of the units, and ten times as many as on the other side.
  const auto mostly = [units](qsizetype nuls, qsizetype others) {
    return nuls > 0 && nuls * 4 >= units && others * 10 <= nuls;
  };
  if (mostly(secondNuls, firstNuls)) return QStringDecoder::Utf16LE;
  if (mostly(firstNuls, secondNuls)) return QStringDecoder::Utf16BE;
  return std::nullopt;
}

QString Decoded(const QByteArray& bytes) {
  const QByteArrayView view(bytes);
  if (view.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(view.sliced(3));
  if (view.startsWith("\xFF\xFE")) return DecodeUtf16(QStringDecoder::Utf16LE, view.sliced(2));
  if (view.startsWith("\xFE\xFF")) return DecodeUtf16(QStringDecoder::Utf16BE, view.sliced(2));
  if (const auto utf16 = Utf16WithoutMark(view)) return DecodeUtf16(*utf16, view);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(bytes);
  return utf8.hasError() ? DecodeWindows1251(bytes) : text;
}

// The UTF-16 decoder keeps a surrogate without its pair, which UTF-8 cannot hold: kept, the text
// would read back otherwise once saved as UTF-8. NULs stay, as text, like every other character.
void ReplaceUnpairedSurrogates(QString& text) {
  QChar* const chars = text.data();
  const qsizetype size = text.size();
  for (qsizetype i = 0; i < size; ++i) {
    if (chars[i].isHighSurrogate() && i + 1 < size && chars[i + 1].isLowSurrogate()) {
      ++i;
    } else if (chars[i].isSurrogate()) {
      chars[i] = QChar::ReplacementCharacter;
    }
  }
}

}  // namespace

QString DecodeText(const QByteArray& bytes) {
  QString text = Decoded(bytes);
  ReplaceUnpairedSurrogates(text);
  return text;
}
