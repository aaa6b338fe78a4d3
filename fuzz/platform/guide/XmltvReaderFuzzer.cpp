// An XMLTV guide as a fetch or a drop hands it over, plain or gzip, read into the index of a
// list's channels as the program reads it.

#include <QTemporaryDir>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "Require.h"
#include "platform/guide/GuideIndex.h"
#include "platform/guide/GuideIndexBuilder.h"
#include "platform/guide/GuideNames.h"
#include "platform/guide/XmltvReader.h"

namespace {

// A fixed clock rather than the real one, so that an input meets the same kept window on every
// run. It falls on a day boundary: 20454 * 86400.
constexpr std::int64_t kNow = 1'767'225'600;  // 2026-01-01 00:00 UTC
constexpr std::int64_t kDay = 86'400;

// Checks what the reader hands on before the index takes it.
class CheckedSink : public XmltvSink {
 public:
  explicit CheckedSink(GuideIndexBuilder& index) : index_(index) {}

  // A broken bound aborts in Require, so the index builder is handed only channels that passed;
  // they go on unchanged.
  void Channel(const XmltvChannel& channel) override {
    Require(channel.id.size() <= kMaxXmltvNameBytes, "a channel id within its bound");
    for (const std::string& name : channel.displayNames) {
      Require(name.size() <= kMaxXmltvNameBytes, "a display name within its bound");
      textBytes_ += name.size();
    }
    textBytes_ += channel.id.size();
    index_.Channel(channel);
  }

  void Programme(const XmltvProgramme& programme) override {
    Require(programme.start != 0, "a programme has a start");
    // A stop of 0 passes here whatever the start. RequireKeptWindow makes no such exception once
    // the programme is in the index.
    Require(programme.stop == 0 || programme.stop > programme.start,
            "a programme stops after it starts");
    Require(programme.title.size() <= kMaxXmltvTitleBytes, "a title within its bound");
    Require(programme.description.size() <= kMaxXmltvDescriptionBytes,
            "a description within its bound");
    // The channel reference is counted with the texts, though no bound is checked for it here.
    textBytes_ += programme.channel.size() + programme.title.size() + programme.description.size();
    index_.Programme(programme);
  }

  std::size_t TextBytes() const { return textBytes_; }

 private:
  GuideIndexBuilder& index_;
  std::size_t textBytes_ = 0;
};

bool Gzipped(const std::uint8_t* data, std::size_t size) {
  // The size comes first: an input of no or one byte must not be indexed. The two bytes are gzip's
  // magic number.
  return size >= 2 && data[0] == 0x1f && data[1] == 0x8b;
}

// Every programme of the channel lies in the kept window, in order, none over the next.
void RequireKeptWindow(const GuideIndex& index, int channel) {
  // The lowest value lets the first programme start at any time; after it, a start equal to the
  // last stop still passes, so programmes may touch.
  std::int64_t lastStop = std::numeric_limits<std::int64_t>::min();
  for (int number = 0; number < index.ProgrammeCount(channel); ++number) {
    const GuideProgramme programme = index.Programme(channel, number);
    Require(programme.stop > programme.start, "a kept programme stops after it starts");
    // Overlap with the window is enough: a programme begun two days back passes if it stops at
    // kNow - 86399, but one that stops at exactly kNow - 86400 does not.
    Require(programme.stop > kNow - kDay && programme.start < kNow + 7 * kDay,
            "a kept programme lies within one day back and seven ahead");
    Require(programme.start >= lastStop, "kept programmes are in order and do not overlap");
    lastStop = programme.stop;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One folder serves the whole process; each input writes over the same guide and index paths.
  static const std::unique_ptr<QTemporaryDir> folder = std::make_unique<QTemporaryDir>();
  const std::string guidePath = folder->filePath(QStringLiteral("guide.xml")).toStdString();
  {
    // The block closes the stream, which flushes it, before the reader opens the file by its path.
    // Truncation keeps the tail of a longer earlier input out.
    std::ofstream guide(guidePath, std::ios::binary | std::ios::trunc);
    guide.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

  // The seeds' channels, by id and by name, stand for the list.
  static const std::vector<QString> kIds = {QStringLiteral("first.ru"), QStringLiteral("ntv"),
                                            QStringLiteral("a")};
  static const std::vector<QString> kNames = {QStringLiteral("Россия 1"), QStringLiteral("b")};
  GuideWanted wanted;
  for (const QString& id : kIds) wanted.ids.insert(id.toStdString());
  // Names are wanted in folded form, while the lookup by name below passes them as listed.
  for (const QString& name : kNames) wanted.names.insert(FoldedGuideName(name));
  const QString indexPath = folder->filePath(QStringLiteral("guide.index"));
  GuideIndexBuilder builder(indexPath, wanted, kNow);
  CheckedSink sink(builder);
  // Never set, so an unread outcome comes from the input and not from a cancel.
  const std::atomic<bool> cancel = false;
  const XmltvOutcome outcome = ReadXmltvFile(guidePath, sink, cancel);
  // Character references never grow a text; an expanded entity would.
  if (!Gzipped(data, size)) Require(sink.TextBytes() <= size, "no entity is expanded");
  if (!outcome.read) return 0;

  Require(builder.Finish(), "the index of a guide read is written");
  const std::unique_ptr<GuideIndex> index = GuideIndex::Open(indexPath);
  Require(index != nullptr, "the index written opens");
  for (const QString& id : kIds) {
    // A channel the guide lacks is no finding; only those found are checked.
    if (const std::optional<int> channel = index->ChannelFor(id, {}))
      RequireKeptWindow(*index, *channel);
  }
  for (const QString& name : kNames) {
    if (const std::optional<int> channel = index->ChannelFor({}, {name}))
      RequireKeptWindow(*index, *channel);
  }
  return 0;
}
