/*
 * Turns the bytes of an INI file into text by trying encodings in turn. A byte order mark decides
 * first, then UTF-8 is tried, and bytes that fail it are decoded through a Windows-1251 table
 * built on first use.
 */
#include "IniText.h"

#include <iconv.h>

#include <QStringDecoder>
#include <array>

namespace {

using CodePage = std::array<char16_t, 256>;

// One byte at a time, so that the one byte Windows-1251 leaves undefined (0x98) becomes a
// replacement character instead of ending the conversion.
CodePage BuildWindows1251Table() {
  CodePage table{};
  table.fill(QChar::ReplacementCharacter);
  for (int byte = 0; byte < 0x80; ++byte) table[byte] = static_cast<char16_t>(byte);
  // Naming the byte order keeps iconv from writing a mark, which would not fit beside the
  // character in two bytes.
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
    // The low byte comes first: 0xC0 gives 0x10, 0x04, so the entry is 0x0410. A failed byte keeps
    // its replacement character.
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
  // Without the cast a signed char such as 0xC0 would index at -64.
  for (const char byte : bytes) *out++ = QChar(table[static_cast<unsigned char>(byte)]);
  return text;
}

}  // namespace

QString DecodeIniText(const QByteArray& bytes) {
  if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(QByteArrayView(bytes).sliced(3));
  if (bytes.startsWith("\xFF\xFE")) {
    QStringDecoder utf16(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
    return utf16.decode(QByteArrayView(bytes).sliced(2));
  }
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // The decoder converts only when its result becomes a QString, so hasError() has to be asked
  // after this line.
  QString text = utf8.decode(bytes);
  return utf8.hasError() ? DecodeWindows1251(bytes) : text;
}
