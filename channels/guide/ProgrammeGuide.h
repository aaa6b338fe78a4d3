#pragma once

// What is on each channel of the list: the guides of GuideAddresses, fetched in the background
// when their kept copy is older than 12 hours (at start, and every 12 hours while the program
// runs), read off the GUI thread into an index of the list's channels, and that index asked on
// the GUI thread. A guide that cannot be fetched keeps its last copy, and is tried again after
// half an hour; one that cannot be read adds nothing; when no guide can be read the last index
// stays.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "channels/guide/GuideChannelTies.h"
#include "platform/guide/GuideIndex.h"

class GuideTransport;
class TValueListEditor;

// When the guides are fetched again: a kept copy older than `refresh` is due, and a running
// program fetches them all that often; a guide that could not be fetched is tried again after
// `retry`. A guide takes the schedule set when it starts; tests set a compressed one.
struct GuideSchedule {
  std::chrono::seconds refresh = std::chrono::hours(12);
  std::chrono::seconds retry = std::chrono::minutes(30);
};
extern GuideSchedule GuideFetchSchedule;

struct NowAndNext {
  std::optional<GuideProgramme> now;
  std::optional<GuideProgramme> next;
};

class ProgrammeGuide : public QObject {
  Q_OBJECT

 public:
  // Guide of `list`'s rows, its copies and index kept in `folder`, fetched through `transport`.
  // Opens the kept index at once, then fetches what is due.
  ProgrammeGuide(const TValueListEditor& list, QString folder,
                 std::unique_ptr<GuideTransport> transport);
  // Gives up any fetch or read under way and waits for it to end.
  ~ProgrammeGuide() override;
  ProgrammeGuide(const ProgrammeGuide&) = delete;
  ProgrammeGuide& operator=(const ProgrammeGuide&) = delete;

  // Whether the user has a guide at all.
  bool HasGuides() const;
  // Whether a fetch or a read is under way.
  bool Working() const { return running_; }

  // The guide's programmes for the channel of `row`, at `time` (seconds since 1970 UTC).
  NowAndNext At(int row, std::int64_t time) const;
  // The number of the programme of `row` on at `time` (or the next one) and the number of
  // its programmes; none when the guide does not know the channel.
  struct Place {
    int programme;
    int count;
  };
  std::optional<Place> PlaceOf(int row, std::int64_t time) const;
  std::optional<GuideProgramme> Programme(int row, int number) const;

  // What a dropped playlist told of the channel at `address`: its guide id, guide name, logo.
  GuideTie TieOf(const QString& address) const { return ties_.Of(address); }
  // Takes the guide ties of dropped channels, by address; whether any changed.
  bool Tie(const std::vector<std::pair<QString, GuideTie>>& ties);
  // Reads the guides again for the list as it is now, fetching the ones not kept yet.
  void Rebuild();
  // Fetches every guide again.
  void Refresh();

 signals:
  // A new index is in place.
  void Changed();

 private:
  // What a run of the worker does besides fetching the guides that are due: nothing more
  // (and reading them only when one was fetched), reading them all again, or fetching all.
  enum class Work { DueFetches, Rebuild, FetchAll };

  std::optional<int> ChannelOf(int row) const;
  void Start(Work work);
  void Finished(bool built, bool fetchFailed);

  const TValueListEditor& list_;
  const QString folder_;
  std::shared_ptr<GuideTransport> transport_;
  GuideChannelTies ties_;
  std::unique_ptr<GuideIndex> index_;
  const GuideSchedule schedule_ = GuideFetchSchedule;
  QTimer refresh_;
  QTimer retry_;
  std::atomic<bool> cancel_{false};
  std::thread worker_;
  bool running_ = false;
  std::optional<Work> again_;  // asked for while the worker ran
};

// The program's guide, from FormCreate to the close; null meanwhile.
extern std::unique_ptr<ProgrammeGuide> Guide;

// Starts the guide of the window's list, with its cache where GuideCacheFolder says.
void StartGuide(const TValueListEditor& list);
