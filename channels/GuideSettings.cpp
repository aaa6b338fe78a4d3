/*
 * Keeps the guide list in memory between a load that replaces it and a save that writes it out,
 * with loaded addresses passing the same filter as newly added ones.
 */
#include "channels/GuideSettings.h"

#include <algorithm>

#include "platform/ini/IniFile.h"

QStringList GuideAddresses;

namespace {

const QString kGuideSection = QStringLiteral("Guide");
const QString kCountKey = QStringLiteral("Count");
const QString kUrlPrefix = QStringLiteral("Url");

// However large a hand-written count, no more guides than this are read.
constexpr int kMaxGuides = 64;

}  // namespace

QStringList AddGuideAddresses(const QStringList& addresses) {
  QStringList added;
  for (const QString& address : addresses) {
    const QString trimmed = address.trimmed();
    // Each accepted address joins the list at once, so a repeat within `addresses` is skipped too;
    // the comparison is case-sensitive.
    if (trimmed.isEmpty() || GuideAddresses.contains(trimmed) ||
        GuideAddresses.size() >= kMaxGuides)
      continue;
    GuideAddresses.append(trimmed);
    added.append(trimmed);
  }
  return added;
}

void LoadGuideSettings(const TIniFile& file) {
  GuideAddresses.clear();
  const int count = std::min(file.ReadInteger(kGuideSection, kCountKey, 0), kMaxGuides);
  QStringList stored;
  // A missing number reads as empty and is dropped below, so Url1 and Url3 with Count=3 become
  // guides 1 and 2.
  for (int i = 1; i <= count; ++i)
    stored.append(file.ReadString(kGuideSection, kUrlPrefix + QString::number(i), QString()));
  AddGuideAddresses(stored);
}

void SaveGuideSettings(TIniFile& file) {
  if (GuideAddresses.isEmpty()) return;
  file.WriteSection(kGuideSection, [](const TIniFile::KeyWriter& write) {
    write(kCountKey, QString::number(GuideAddresses.size()));
    // Keys count from 1, as the load expects: index 0 goes to Url1.
    for (qsizetype i = 0; i < GuideAddresses.size(); ++i)
      write(kUrlPrefix + QString::number(i + 1), GuideAddresses[i]);
  });
}
