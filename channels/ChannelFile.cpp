// The channel file: the list is read from config.ini at start-up and written back at close.

#include "channels/ChannelFile.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "app/TForm1.h"
#include "channels/ChannelFileLocation.h"
#include "platform/listcontrol/ValueListEditor.h"

std::unique_ptr<TIniFile> ChannelFile;

namespace {

const QString kCountSection = QStringLiteral("RowCount");
const QString kCountKey = QStringLiteral("Count");
const QString kChannelSection = QStringLiteral("Channel");
const QString kNamePrefix = QStringLiteral("Name");
const QString kUrlPrefix = QStringLiteral("Url");

// However large a hand-edited count or key number, the load makes no more passes than this.
constexpr int kMaxLoadedChannels = 1'000'000;

// The channel number i of a key "Name<i>" or "Url<i>" as the load asks for it (decimal, no
// leading zeros, letters in any case), or 0 for any other key; numbers above the cap give the cap.
int ChannelNumberOf(const QString& key) {
  QStringView digits;
  if (key.startsWith(kNamePrefix, Qt::CaseInsensitive))
    digits = QStringView(key).mid(kNamePrefix.size());
  else if (key.startsWith(kUrlPrefix, Qt::CaseInsensitive))
    digits = QStringView(key).mid(kUrlPrefix.size());
  if (digits.isEmpty() || digits.front() == QLatin1Char('0')) return 0;
  long long number = 0;
  for (const QChar digit : digits) {
    if (digit < QLatin1Char('0') || digit > QLatin1Char('9')) return 0;
    number = std::min<long long>(number * 10 + (digit.unicode() - '0'), kMaxLoadedChannels);
  }
  return static_cast<int>(number);
}

int HighestStoredChannel(const QStringList& keys) {
  int highest = 0;
  for (const QString& key : keys) highest = std::max(highest, ChannelNumberOf(key));
  return highest;
}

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
  const int count = ChannelFile->ReadInteger(kCountSection, kCountKey, 0);
  // A hand-edited count far beyond the stored keys must not stall the start.
  const int stored = HighestStoredChannel(ChannelFile->ReadSection(kChannelSection));
  const int passes = count <= 1 ? 0 : std::min(count - 1, stored);
  RowKey nameKey(kNamePrefix);
  RowKey urlKey(kUrlPrefix);
  for (int i = 1; i <= passes; ++i) {
    const QString name = ChannelFile->ReadString(kChannelSection, nameKey(i), QString());
    const QString address = ChannelFile->ReadString(kChannelSection, urlKey(i), QString());
    ValueListEditor1->InsertRow(name, address, true);
  }
}

void TForm1::SaveIniFiles() {
  // The writes replace the file in one step, so a failure or a kill never leaves half a list.
  ChannelFile->BeginUpdate();
  ChannelFile->WriteInteger(kCountSection, kCountKey, ValueListEditor1->RowCount());
  ChannelFile->EraseSection(kChannelSection);
  RowKey nameKey(kNamePrefix);
  RowKey urlKey(kUrlPrefix);
  for (int i = 1; i <= ValueListEditor1->RowCount() - 1; ++i) {
    ChannelFile->WriteString(kChannelSection, nameKey(i), ValueListEditor1->Cells(0, i));
    ChannelFile->WriteString(kChannelSection, urlKey(i), ValueListEditor1->Cells(1, i));
  }
  ChannelFile->UpdateFile();
}
