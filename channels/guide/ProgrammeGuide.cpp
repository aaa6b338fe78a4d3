/*
 * Answers what is on a row's channel from an index that a worker thread builds. Start copies the
 * addresses, the ties and the list into a Job on the GUI thread, RunJob fetches and reads the
 * guides on the worker, and Finished, queued back to the GUI thread, opens the new index and emits
 * Changed. One worker runs at a time; what is asked for meanwhile is merged into again_ and
 * started by Finished. The queries go from a row to its tie and on to a channel of the index, and
 * find nothing while no index is open.
 */
#include "channels/guide/ProgrammeGuide.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "channels/GuideSettings.h"
#include "channels/guide/GuideCacheFolder.h"
#include "channels/list/ValueListEditor.h"
#include "platform/guide/GuideDownload.h"
#include "platform/guide/GuideIndexBuilder.h"
#include "platform/guide/GuideNames.h"
#include "platform/guide/XmltvReader.h"

std::unique_ptr<ProgrammeGuide> Guide;
GuideSchedule GuideFetchSchedule;

namespace {

const QString kIndexFile = QStringLiteral("guide.index");
const QString kTiesFile = QStringLiteral("guide-channels.tsv");

bool IsLocalGuide(const QString& address) { return address.startsWith(u'/'); }

// The kept copy of a guide from the network, named by its address.
QString KeptCopy(const QString& folder, const QString& address) {
  // The hash turns an address of whatever length and characters into a short file name, the same
  // on every run, so the copy is found again.
  const QByteArray hash = QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha1);
  return QDir(folder).filePath(
      QStringLiteral("guide-%1.xmltv").arg(QString::fromLatin1(hash.toHex().left(16))));
}

// Everything the worker needs, copied on the GUI thread.
struct Job {
  QStringList sources;
  std::vector<std::pair<QString, QString>> channels;  // name, address
  QHash<QString, GuideTie> ties;
  QString folder;
  std::int64_t now = 0;
  std::chrono::seconds refresh{};
  bool fetchAll = false;
  bool rebuild = false;
};

// A guide and the files it may be read from, the newest first.
struct Candidates {
  QStringList files;
  QString fetched;  // the new copy among them, to be kept when it reads
};

GuideWanted WantedOf(const Job& job) {
  GuideWanted wanted;
  for (const auto& [name, address] : job.channels) {
    const GuideTie tie = job.ties.value(address);
    if (!tie.guideId.isEmpty()) wanted.ids.insert(tie.guideId.toStdString());
    // ChannelFor is asked with both names, so the index has to be built with both wanted.
    for (const QString& each : {tie.guideName, name}) {
      std::string folded = FoldedGuideName(each);
      if (!folded.empty()) wanted.names.insert(std::move(folded));
    }
  }
  return wanted;
}

// A guide file of the user's is read again once it changed after the index was written.
bool ChangedSince(const QString& file, const QString& index) {
  const QFileInfo info(file);
  // A missing file counts as changed, so the index is built again without it as long as another
  // guide can be read.
  return !info.exists() || info.lastModified() > QFileInfo(index).lastModified();
}

// A guide from the network is fetched again when it has no kept copy, the copy is old, or all
// are fetched.
bool FetchDue(const QString& kept, const Job& job) {
  const QFileInfo info(kept);
  // With a refresh of 12 hours, a copy 43200 seconds old is due and one of 43199 is not.
  return !info.exists() || job.fetchAll ||
         job.now - info.lastModified().toSecsSinceEpoch() >= job.refresh.count();
}

// How a run went: whether it wrote a new index, whether a guide could not be fetched.
struct Outcome {
  bool built = false;
  bool fetchFailed = false;
};

Candidates CandidatesOf(const QString& source, const Job& job, GuideTransport& transport,
                        const std::atomic<bool>& cancel, bool& changed, Outcome& outcome) {
  const QString index = QDir(job.folder).filePath(kIndexFile);
  if (IsLocalGuide(source)) {
    changed = changed || ChangedSince(source, index);
    return {{source}, {}};
  }
  const QString kept = KeptCopy(job.folder, source);
  if (!FetchDue(kept, job)) return {{kept}, {}};
  // The fetch writes beside the kept copy, so one that breaks off leaves that copy whole.
  const QString part = kept + QStringLiteral(".part");
  if (transport.Fetch(source.toStdString(), part.toStdString(), cancel)) {
    changed = true;
    return {{part, kept}, part};
  }
  QFile::remove(part);
  // A fetch given up because the program closes is no failure and needs no retry.
  outcome.fetchFailed = !cancel;
  return {{kept}, {}};
}

// Fetches what is due and reads the guides into a new index.
Outcome RunJob(const Job& job, GuideTransport& transport, const std::atomic<bool>& cancel) {
  Outcome outcome;
  // Without an index the guides are read even when nothing was fetched.
  bool changed = job.rebuild || !QFileInfo::exists(QDir(job.folder).filePath(kIndexFile));
  std::vector<Candidates> guides;
  for (const QString& source : job.sources) {
    if (cancel) return outcome;
    guides.push_back(CandidatesOf(source, job, transport, cancel, changed, outcome));
  }
  if (!changed || cancel) return outcome;
  GuideIndexBuilder builder(QDir(job.folder).filePath(kIndexFile), WantedOf(job), job.now);
  bool anyRead = false;
  for (const Candidates& guide : guides) {
    for (const QString& file : guide.files) {
      if (!QFileInfo::exists(file)) continue;
      // A file may fail halfway through; the mark lets Rollback take out what it had added before
      // the next candidate is read.
      const GuideIndexBuilder::Mark mark = builder.Marked();
      if (ReadXmltvFile(file.toStdString(), builder, cancel).read) {
        anyRead = true;
        if (file == guide.fetched) {
          // QFile::rename does not replace an existing file, so the old copy has to go first.
          QFile::remove(guide.files.back());
          QFile::rename(file, guide.files.back());
        }
        break;
      }
      builder.Rollback(mark);
      if (cancel) return outcome;
    }
    // After the rename nothing is left under this name; otherwise this drops a new copy that could
    // not be read, and the kept one stays with its old time.
    if (!guide.fetched.isEmpty()) QFile::remove(guide.fetched);
  }
  outcome.built = anyRead && builder.Finish();
  return outcome;
}

}  // namespace

// The ties and the index are opened through folder_, which is declared before them, as `folder`
// has already been moved from.
ProgrammeGuide::ProgrammeGuide(const TValueListEditor& list, QString folder,
                               std::unique_ptr<GuideTransport> transport)
    : list_(list),
      folder_(std::move(folder)),
      transport_(std::move(transport)),
      ties_(GuideChannelTies::Read(QDir(folder_).filePath(kTiesFile))),
      index_(GuideIndex::Open(QDir(folder_).filePath(kIndexFile))) {
  refresh_.setInterval(schedule_.refresh);
  connect(&refresh_, &QTimer::timeout, this, &ProgrammeGuide::Refresh);
  refresh_.start();
  retry_.setSingleShot(true);
  retry_.setInterval(schedule_.retry);
  connect(&retry_, &QTimer::timeout, this, [this] { Start(Work::DueFetches); });
  Start(Work::DueFetches);
}

ProgrammeGuide::~ProgrammeGuide() {
  // The flag is set before the join so that the worker can stop early, and the join comes before
  // the members the worker uses are destroyed.
  cancel_ = true;
  if (worker_.joinable()) worker_.join();
}

bool ProgrammeGuide::HasGuides() const { return !GuideAddresses.isEmpty(); }

std::optional<int> ProgrammeGuide::ChannelOf(int row) const {
  if (!index_ || row < 1 || row >= list_.RowCount()) return std::nullopt;
  const GuideTie tie = ties_.Of(list_.Cells(1, row));
  return index_->ChannelFor(tie.guideId, {tie.guideName, list_.Cells(0, row)});
}

std::optional<ProgrammeGuide::Place> ProgrammeGuide::PlaceOf(int row, std::int64_t time) const {
  const std::optional<int> channel = ChannelOf(row);
  if (!channel) return std::nullopt;
  return Place{index_->ProgrammeAt(*channel, time), index_->ProgrammeCount(*channel)};
}

std::optional<GuideProgramme> ProgrammeGuide::Programme(int row, int number) const {
  const std::optional<int> channel = ChannelOf(row);
  // At asks for the number after the current programme, which for the last one equals the count
  // and gives none here.
  if (!channel || number < 0 || number >= index_->ProgrammeCount(*channel)) return std::nullopt;
  return index_->Programme(*channel, number);
}

NowAndNext ProgrammeGuide::At(int row, std::int64_t time) const {
  const std::optional<Place> place = PlaceOf(row, time);
  if (!place) return {};
  std::optional<GuideProgramme> first = Programme(row, place->programme);
  // When nothing is on, the place is that of the next programme: asked at 12:00 with the first
  // start at 12:30, `now` stays empty and `next` is that programme.
  if (first && first->start > time) return {std::nullopt, std::move(first)};
  return {std::move(first), Programme(row, place->programme + 1)};
}

bool ProgrammeGuide::Tie(const std::vector<std::pair<QString, GuideTie>>& ties) {
  bool changed = false;
  // Tie stands left of the || so that it runs for every pair; the other way round, the first
  // change would skip the rest.
  for (const auto& [address, tie] : ties) changed = ties_.Tie(address, tie) || changed;
  // The index is not built again here: an id or name it was not built for is found only after the
  // next build.
  if (!changed) return false;
  QDir().mkpath(folder_);
  ties_.Write(QDir(folder_).filePath(kTiesFile));
  return true;
}

void ProgrammeGuide::Rebuild() { Start(Work::Rebuild); }

void ProgrammeGuide::Refresh() { Start(Work::FetchAll); }

void ProgrammeGuide::Start(Work work) {
  if (running_) {
    // The order of Work runs from least to most, so the larger request covers both: a Rebuild and
    // a FetchAll asked for during a run become one FetchAll.
    again_ = std::max(again_.value_or(Work::DueFetches), work);
    return;
  }
  if (GuideAddresses.isEmpty()) return;
  QDir().mkpath(folder_);
  // From here on the worker reads only these copies, so the list and the ties may change while it
  // runs.
  Job job{GuideAddresses,
          {},
          ties_.All(),
          folder_,
          QDateTime::currentSecsSinceEpoch(),
          schedule_.refresh,
          work == Work::FetchAll,
          work != Work::DueFetches};
  job.channels.reserve(static_cast<std::size_t>(list_.RowCount()));
  for (int row = 1; row < list_.RowCount(); ++row)
    job.channels.emplace_back(list_.Cells(0, row), list_.Cells(1, row));
  // A finished thread stays joinable until joined, and assigning over a joinable std::thread ends
  // the program.
  if (worker_.joinable()) worker_.join();
  running_ = true;
  worker_ = std::thread([this, job = std::move(job), transport = transport_] {
    const Outcome outcome = RunJob(job, *transport, cancel_);
    // Queued to the object's own thread, so running_, index_ and again_ are touched there alone
    // and need no lock.
    QMetaObject::invokeMethod(
        this, [this, outcome] { Finished(outcome.built, outcome.fetchFailed); },
        Qt::QueuedConnection);
  });
}

void ProgrammeGuide::Finished(bool built, bool fetchFailed) {
  // Cleared before the Start below, which would otherwise only put the request back into again_.
  running_ = false;
  if (fetchFailed) retry_.start();
  if (built) {
    index_ = GuideIndex::Open(QDir(folder_).filePath(kIndexFile));
    emit Changed();
  }
  if (again_) Start(*std::exchange(again_, std::nullopt));
}

// The guide keeps a reference to `list`, which must therefore outlive its use.
void StartGuide(const TValueListEditor& list) {
  Guide =
      std::make_unique<ProgrammeGuide>(list, GuideCacheFolder(), std::make_unique<GuideDownload>());
}
