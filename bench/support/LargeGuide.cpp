/*
 * Writes a synthetic XMLTV guide to disk and keeps a background thread indexing it in a loop, so
 * that other work can be timed under that load. The guide is written in full on the constructing
 * thread before the reader starts; the two threads then share just the atomic stop flag and the
 * count of finished reads.
 */
#include "LargeGuide.h"

#include <QDateTime>
#include <QFile>
#include <stdexcept>

#include "platform/guide/GuideIndexBuilder.h"
#include "platform/guide/GuideNames.h"
#include "platform/guide/XmltvReader.h"
#include "support/XmltvText.h"

namespace largeguide {

namespace {

constexpr std::int64_t kDay = 86'400;
constexpr std::int64_t kProgrammeSeconds = 1800;
constexpr int kDays = 7;
constexpr int kChannels = 2000;
constexpr int kDescriptionCharacters = 30;

}  // namespace

// Set during static initialization, so another file's static initializer may still see 0 here.
const std::int64_t kNow = QDateTime::currentSecsSinceEpoch();

QString ChannelId(int channel) { return QStringLiteral("ch%1.tv.example").arg(channel); }
QString ChannelName(int channel) { return QStringLiteral("Канал %1").arg(channel); }

qint64 WriteGuide(const QString& path, int channels, int descriptionCharacters) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the guide");
  XmltvText guide(&file);
  for (int channel = 0; channel < channels; ++channel)
    guide.Channel(ChannelId(channel), ChannelName(channel));
  const QString description = QString(descriptionCharacters, QChar(u'о'));
  // Rounded down to a half hour, then a day back: at 10:47 UTC the first programme starts at 10:30
  // yesterday, and each channel gets 7 * 48 = 336.
  const std::int64_t first = kNow - kNow % kProgrammeSeconds - kDay;
  for (int channel = 0; channel < channels; ++channel) {
    const QString id = ChannelId(channel);
    for (std::int64_t start = first; start < first + kDays * kDay; start += kProgrammeSeconds) {
      guide.Programme(id, start, start + kProgrammeSeconds,
                      QStringLiteral("Передача %1").arg(start % 977), description);
    }
  }
  guide.Take();
  return file.size();
}

ReadingMeanwhile::ReadingMeanwhile() {
  const QString guide = folder_.filePath("guide.xml");
  WriteGuide(guide, kChannels, kDescriptionCharacters);
  GuideWanted wanted;
  for (int channel = 0; channel < kChannels; ++channel)
    wanted.names.insert(FoldedGuideName(ChannelName(channel)));
  reader_ = std::thread([this, guide = guide.toStdString(), wanted = std::move(wanted),
                         index = folder_.filePath("guide.index")] {
    while (!stop_) {
      GuideIndexBuilder builder(index, wanted, kNow);
      // A pass that fails or is stopped isn't counted; the loop simply tries again unless stop_ is
      // set.
      if (ReadXmltvFile(guide, builder, stop_).read && builder.Finish()) ++reads_;
    }
  });
}

ReadingMeanwhile::~ReadingMeanwhile() {
  // Must precede the join, or the loop would never end; the join must precede the members'
  // destruction, as the thread uses them.
  stop_ = true;
  reader_.join();
}

}  // namespace largeguide
