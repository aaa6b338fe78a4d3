#pragma once

// A provider's large programme guide, made for the benchmarks (none is kept in the tree), and
// its reading into an index, as the program reads one off the GUI thread.

#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <cstdint>
#include <thread>

namespace largeguide {

// The moment the guides are made around.
extern const std::int64_t kNow;

QString ChannelId(int channel);
QString ChannelName(int channel);

// A guide of half-hour programmes for `channels` channels over seven days, from a day back,
// each with a description of `descriptionCharacters` characters; its size in bytes.
qint64 WriteGuide(const QString& path, int channels, int descriptionCharacters);

// Reads a 150 MB guide (2,000 channels, all in the list) into an index again and again on a
// thread of its own, from its making until it goes.
class ReadingMeanwhile {
 public:
  ReadingMeanwhile();
  ~ReadingMeanwhile();
  ReadingMeanwhile(const ReadingMeanwhile&) = delete;
  ReadingMeanwhile& operator=(const ReadingMeanwhile&) = delete;

  int ReadsFinished() const { return reads_; }

 private:
  QTemporaryDir folder_;
  std::atomic<bool> stop_{false};
  std::atomic<int> reads_{0};
  std::thread reader_;
};

}  // namespace largeguide
