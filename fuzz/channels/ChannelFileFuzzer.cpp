// The channel file as the program reads and writes it: a config.ini of the fuzzer's bytes is
// loaded into a fresh window's list, saved, and loaded into another window, which must show
// the same list. The load keeps to its bounds however large the counts and key numbers.

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "Require.h"
#include "app/TForm1.h"
#include "channels/ChannelFile.h"
#include "channels/ChannelFileLocation.h"
#include "channels/list/ValueListEditor.h"
#include "platform/Exception.h"

namespace {

// However large a count or a key number, the load makes no more rows than this.
constexpr std::size_t kMostRows = 1'000'000;

using Channel = std::pair<QString, QString>;

QTemporaryDir* folder = nullptr;

// For the report of a finding: each row's cells with their characters' codes.
void PrintList(const char* label, const std::vector<Channel>& channels) {
  std::fprintf(stderr, "%s: %zu rows\n", label, channels.size());
  for (const auto& [name, address] : channels) {
    for (const QString& cell : {name, address}) {
      for (const QChar c : cell) std::fprintf(stderr, "%04x ", c.unicode());
      std::fprintf(stderr, "| ");
    }
    std::fprintf(stderr, "\n");
  }
}

QString FilePath() { return folder->filePath(QStringLiteral("config.ini")); }

// The list of a fresh window after it loaded the channel file; it saves the list when asked.
std::vector<Channel> LoadedList(bool save) {
  TForm1 form;
  Form1 = &form;
  std::vector<Channel> channels;
  try {
    form.LoadIniFiles();
    for (int row = 1; row < form.ValueListEditor1->RowCount(); ++row)
      channels.emplace_back(form.ValueListEditor1->Cells(0, row),
                            form.ValueListEditor1->Cells(1, row));
    if (save) form.SaveIniFiles();
  } catch (const EIniFileException&) {
    // A file that cannot be read whole, or written, is reported: a clear outcome.
    channels.clear();
  }
  ChannelFile.reset();
  Form1 = nullptr;
  return channels;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Lives until the process ends, which libFuzzer ends with exit(): destroyed among the static
  // objects, after Qt's own, it would crash.
  static const auto* application = new QApplication(*argc, *argv);
  (void)application;
  static QTemporaryDir place;
  folder = &place;
  SetChannelFileFolderForTesting(place.path());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    QFile file(FilePath());
    Require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the file can be written");
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  }
  const std::vector<Channel> first = LoadedList(true);
  Require(first.size() <= kMostRows, "the load makes no more rows than its bound");
  if (first.empty()) return 0;
  // The store keeps NULs as the text they were, and a saved file that holds them may read as
  // UTF-16 the next time: no round trip is promised for it.
  QFile saved(FilePath());
  if (!saved.open(QIODevice::ReadOnly) || saved.readAll().contains('\0')) return 0;
  const std::vector<Channel> second = LoadedList(false);
  // A blank first row takes the stored pair after it too.
  const bool blankFirst = first.size() > 1 && first.front() == Channel();
  if (!blankFirst && second != first) {
    PrintList("loaded first", first);
    PrintList("loaded again", second);
    Require(false, "what is saved loads back as the same list");
  }
  return 0;
}
