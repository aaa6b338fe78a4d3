/*
 * Both entry points reduce their input to plain text and hand it to one scan for the first
 * element. Bytes already in memory are inflated here when they carry the gzip signature, while a
 * file is read through zlib's gz functions, which unpack gzip and pass plain content through
 * unchanged. Unreadable or empty input counts as no guide.
 */
#include "platform/guide/GuideContent.h"

#include <zlib.h>

#include <array>
#include <memory>
#include <string_view>

namespace {

constexpr int kAnyHeader = 15 + 32;  // zlib's largest window, gzip or zlib headers told apart

bool Gzipped(std::string_view bytes) {
  return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1f &&
         static_cast<unsigned char>(bytes[1]) == 0x8b;
}

// As much of the start of a gzip stream as the bytes given make.
std::string Inflated(std::string_view bytes) {
  z_stream stream{};
  if (inflateInit2(&stream, kAnyHeader) != Z_OK) return {};
  std::string out(kGuideHeadBytes, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  // The result is ignored because a head normally stops mid-stream; whatever was unpacked before
  // the input or the buffer ran out is kept.
  inflate(&stream, Z_SYNC_FLUSH);
  // avail_out is the space left unused: with 3000 of 4096 bytes left, 1096 remain.
  out.resize(out.size() - stream.avail_out);
  inflateEnd(&stream);
  return out;
}

// Past blanks, a byte order mark, the XML declaration, comments and the document type.
bool FirstElementIsTv(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  for (;;) {
    const std::size_t open = text.find('<');
    if (open == std::string_view::npos) return false;
    if (text.substr(0, open).find_first_not_of(" \t\r\n") != std::string_view::npos) return false;
    text.remove_prefix(open);
    if (text.starts_with("<?") || text.starts_with("<!")) {
      const std::size_t close = text.find('>');
      if (close == std::string_view::npos) return false;
      text.remove_prefix(close + 1);
      continue;
    }
    // The character after the name must end it, so "<tvx>" fails, as does text cut off right after
    // "<tv".
    return text.starts_with("<tv") && text.size() > 3 &&
           (text[3] == '>' || text[3] == ' ' || text[3] == '\t' || text[3] == '\r' ||
            text[3] == '\n' || text[3] == '/');
  }
}

}  // namespace

bool StartsAsGuide(const std::string& head) {
  return FirstElementIsTv(Gzipped(head) ? Inflated(head) : head);
}

bool FileHoldsGuide(const std::string& path) {
  const std::unique_ptr<gzFile_s, int (*)(gzFile)> file(gzopen(path.c_str(), "rb"), &gzclose);
  if (!file) return false;
  std::array<char, kGuideHeadBytes> head{};
  const int size = gzread(file.get(), head.data(), static_cast<unsigned>(head.size()));
  // gzread gives -1 on an error, so the sign is checked before the cast.
  return size > 0 &&
         FirstElementIsTv(std::string_view(head.data(), static_cast<std::size_t>(size)));
}
