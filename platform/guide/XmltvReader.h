#pragma once

// Reading an XMLTV programme guide as a stream, plain or gzip, a piece at a time: never the
// whole file in memory. It is read as untrusted input: no entity is declared or expanded, no
// external entity or DTD is fetched, and the depth of elements, the size of one piece of
// markup and the texts kept are bounded. A programme without a good start, or with a stop that
// is no time or not after its start, is skipped.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// Bounds written where the guide enters.
constexpr int kMaxXmltvDepth = 16;
// A tag, a comment or any other piece of markup longer than this ends the read.
constexpr std::size_t kMaxXmltvMarkupBytes = std::size_t{1} << 20;
// Longer texts are cut, at a character's boundary.
constexpr std::size_t kMaxXmltvNameBytes = 256;
constexpr std::size_t kMaxXmltvTitleBytes = 512;
constexpr std::size_t kMaxXmltvDescriptionBytes = 4096;

struct XmltvChannel {
  std::string id;
  std::vector<std::string> displayNames;
};

struct XmltvProgramme {
  std::string channel;
  std::int64_t start = 0;  // seconds since 1970 UTC
  std::int64_t stop = 0;   // 0 when the guide gives none
  std::string title;       // the first one given
  std::string description;
};

// What the reader hands on, in the guide's order. Texts are UTF-8.
class XmltvSink {
 public:
  virtual ~XmltvSink() = default;
  virtual void Channel(const XmltvChannel& channel) = 0;
  virtual void Programme(const XmltvProgramme& programme) = 0;
};

struct XmltvOutcome {
  bool read = false;  // the whole file was read as a guide
  std::string error;  // why not
};

// Reads the guide in the file at `path` (UTF-8 path) into `sink`. Stops early, unread, when
// `cancel` becomes true. Runs on any thread; the sink is called on it.
XmltvOutcome ReadXmltvFile(const std::string& path, XmltvSink& sink,
                           const std::atomic<bool>& cancel);
