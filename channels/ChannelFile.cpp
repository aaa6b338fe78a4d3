// The channel file: the list is read from config.ini at start-up and written back at close.

#include "channels/ChannelFile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <vector>

#include "app/TForm1.h"
#include "channels/ChannelFileLocation.h"
#include "channels/GuideSettings.h"
#include "channels/SoundSettings.h"
#include "channels/list/ValueListEditor.h"

std::unique_ptr<TIniFile> ChannelFile;

namespace {

const QString kCountSection = QStringLiteral("RowCount");
const QString kCountKey = QStringLiteral("Count");
const QString kChannelSection = QStringLiteral("Channel");
const QString kNamePrefix = QStringLiteral("Name");
const QString kUrlPrefix = QStringLiteral("Url");

// However large a hand-edited count or key number, the load makes no more passes than this.
constexpr int kMaxLoadedChannels = 1'000'000;
// A count beyond the stored pairs adds blank entries for the missing ones up to this many
// passes; a larger count makes no more passes than the highest stored pair needs.
constexpr int kMaxPassesBeyondPairs = 200'000;

// Where a key "Name<i>" or "Url<i>" puts its value, as the load asks for it (decimal, no
// leading zeros, letters in any case): the cell's column and row i, where every number above
// the cap gives the row after the cap.
struct ChannelCell {
  int column;
  int row;
};

std::optional<int> RowNumberOf(QStringView digits) {
  if (digits.isEmpty() || digits.front() == QLatin1Char('0')) return std::nullopt;
  int number = 0;
  for (const QChar digit : digits) {
    if (digit < QLatin1Char('0') || digit > QLatin1Char('9')) return std::nullopt;
    number = std::min(number * 10 + (digit.unicode() - '0'), kMaxLoadedChannels + 1);
  }
  return number;
}

std::optional<ChannelCell> ChannelCellOf(QStringView key) {
  const std::array<const QString*, 2> prefixes{&kNamePrefix, &kUrlPrefix};
  for (int column = 0; column < 2; ++column) {
    const QString& prefix = *prefixes[static_cast<std::size_t>(column)];
    if (!key.startsWith(prefix, Qt::CaseInsensitive)) continue;
    const std::optional<int> row = RowNumberOf(key.mid(prefix.size()));
    if (!row) return std::nullopt;
    return ChannelCell{column, *row};
  }
  return std::nullopt;
}

// The channels the file stores, up to a row limit, read in one pass in file order: for a key
// that stands twice, the first one, as a read of it gives.
class StoredChannels {
 public:
  explicit StoredChannels(int rows) : rows_(rows) {}

  void Take(QStringView key, QStringView value) {
    const std::optional<ChannelCell> cell = ChannelCellOf(key);
    if (!cell) return;
    highest_ = std::max(highest_, std::min(cell->row, kMaxLoadedChannels));
    if (cell->row > rows_) return;
    if (cell->row > static_cast<int>(channels_.size())) channels_.resize(cell->row);
    Channel& channel = channels_[cell->row - 1];
    auto column = static_cast<std::size_t>(cell->column);
    if (channel.found[column]) return;
    channel.found[column] = true;
    channel.cells[column] = value.toString();
  }

  // The highest number of a stored key, however many rows were kept.
  int Highest() const { return highest_; }
  // Empty for a row the file has no key of.
  const QString& Cell(int column, int row) const {
    static const QString kNone;
    if (row > static_cast<int>(channels_.size())) return kNone;
    return channels_[row - 1].cells[static_cast<std::size_t>(column)];
  }

 private:
  struct Channel {
    std::array<QString, 2> cells;
    std::array<bool, 2> found{};
  };

  int rows_;
  int highest_ = 0;
  std::vector<Channel> channels_;
};

// The key of a row, its prefix followed by the row number, written into one buffer, so that a
// long list costs no new key text per row.
class RowKey {
 public:
  explicit RowKey(const QString& prefix) : key_(prefix), prefixSize_(prefix.size()) {}

  const QString& operator()(int row) {
    std::array<char, 16> digits{};
    const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), row).ptr;
    key_.truncate(prefixSize_);
    key_.append(QLatin1StringView(digits.data(), end));
    return key_;
  }

 private:
  QString key_;
  qsizetype prefixSize_;
};

}  // namespace

void TForm1::LoadIniFiles() {
  ChannelFile = std::make_unique<TIniFile>(ChannelFilePath());
  // Memory that runs out while the channels are taken in leaves a file that was not read whole,
  // which the close must not write over.
  ChannelFile->ReadInto([this] {
    const int count = ChannelFile->ReadInteger(kCountSection, kCountKey, 0);
    // Compared before the subtraction, which would overflow for the smallest count.
    const int rows = count <= 1 ? 0 : std::min(count - 1, kMaxLoadedChannels);
    // The keys are read in one pass instead of a lookup each, which for a long list would need
    // an index of every key.
    StoredChannels stored(rows);
    ChannelFile->ForEachKey(kChannelSection,
                            [&](QStringView key, QStringView value) { stored.Take(key, value); });
    // A hand-edited count far beyond the stored keys must not stall the start.
    const int passes = std::min(rows, std::max(stored.Highest(), kMaxPassesBeyondPairs));
    ValueListEditor1->ReserveRows(passes);
    for (int i = 1; i <= passes; ++i)
      ValueListEditor1->InsertRow(stored.Cell(0, i), stored.Cell(1, i), true);
  });
  LoadSoundSettings(*ChannelFile);
  LoadGuideSettings(*ChannelFile);
}

void TForm1::SaveIniFiles() {
  MakeChannelFileFolder(ChannelFile->FileName());
  // The writes replace the file in one step, so a failure or a kill never leaves half a list.
  ChannelFile->BeginUpdate();
  ChannelFile->WriteInteger(kCountSection, kCountKey, ValueListEditor1->RowCount());
  // The section erased and its keys written in one pass: the keys of rows that no longer
  // exist disappear.
  ChannelFile->WriteSection(kChannelSection, [this](const TIniFile::KeyWriter& write) {
    RowKey nameKey(kNamePrefix);
    RowKey urlKey(kUrlPrefix);
    for (int i = 1; i <= ValueListEditor1->RowCount() - 1; ++i) {
      write(nameKey(i), ValueListEditor1->Cells(0, i));
      write(urlKey(i), ValueListEditor1->Cells(1, i));
    }
  });
  SaveSoundSettings(*ChannelFile);
  SaveGuideSettings(*ChannelFile);
  ChannelFile->UpdateFile();
}
