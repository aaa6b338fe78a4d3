/*
 * Serves kept streams to the engine through a read-only protocol of its own. KeptSource::At puts a
 * reader into `offered` under a fresh number and returns the address that names it; Open moves it
 * to `opened` under another number, by which Read, Cancel and Close find it. The maps are shared
 * between threads, so they are touched only under readersMutex.
 */
#include "platform/media/engine/KeptSource.h"

#include <mpv/client.h>
#include <mpv/stream_cb.h>

#include <QCoreApplication>
#include <algorithm>
#include <map>
#include <mutex>

namespace {

constexpr char kProtocol[] = "efirkept";

// The readers offered and not yet opened, by number, and those the engine has opened, by the
// number given as its cookie: the engine may cancel a stream after closing it, and a number
// then finds nothing.
std::mutex readersMutex;
std::map<std::uint64_t, std::shared_ptr<KeptReader>> offered;
std::map<std::uintptr_t, std::shared_ptr<KeptReader>> opened;
// Counts for both maps: a first offer is 1, its opening 2, the next offer 3. Zero is never given
// out.
std::uint64_t lastNumber = 0;

// Gives a share of the reader, so the lock is free during a read and a Close meanwhile cannot
// destroy it.
std::shared_ptr<KeptReader> OpenedReader(void* cookie) {
  const std::lock_guard lock(readersMutex);
  const auto found = opened.find(reinterpret_cast<std::uintptr_t>(cookie));
  return found == opened.end() ? nullptr : found->second;
}

std::int64_t Read(void* cookie, char* into, std::uint64_t size) {
  const std::shared_ptr<KeptReader> reader = OpenedReader(cookie);
  // The size is capped before it becomes signed: a request for 3 GiB asks for 2147483647 bytes.
  return reader ? reader->Read(into, static_cast<qint64>(std::min<std::uint64_t>(size, INT32_MAX)))
                : -1;
}

void Cancel(void* cookie) {
  if (const std::shared_ptr<KeptReader> reader = OpenedReader(cookie)) reader->Stop();
}

void Close(void* cookie) {
  const std::lock_guard lock(readersMutex);
  opened.erase(reinterpret_cast<std::uintptr_t>(cookie));
}

int Open(void* /*userData*/, char* uri, mpv_stream_cb_info* info) {
  const QByteArray address(uri);
  const QByteArray prefix = QByteArray(kProtocol) + "://";
  bool number = false;
  const std::uint64_t id =
      address.startsWith(prefix) ? address.sliced(prefix.size()).toULongLong(&number) : 0;
  {
    const std::lock_guard lock(readersMutex);
    const auto found = offered.find(id);
    if (!number || found == offered.end()) return MPV_ERROR_LOADING_FAILED;
    opened.emplace(++lastNumber, std::move(found->second));
    offered.erase(found);
    // A number, never dereferenced: the engine's cookie only finds the reader in `opened`.
    info->cookie = reinterpret_cast<void*>(lastNumber);  // NOLINT(performance-no-int-to-ptr)
  }
  info->read_fn = Read;
  info->seek_fn = nullptr;
  info->size_fn = nullptr;
  info->close_fn = Close;
  info->cancel_fn = Cancel;
  return 0;
}

}  // namespace

void AddKeptProtocol(mpv_handle* handle) { mpv_stream_cb_add_ro(handle, kProtocol, nullptr, Open); }

KeptSource::KeptSource(std::shared_ptr<const KeptStream> kept, std::shared_ptr<FeedBuffer> feed)
    : kept_(std::move(kept)), feed_(std::move(feed)) {}

KeptSource::~KeptSource() {
  // The callback is taken back first, then unopened offers are withdrawn, then readers still alive
  // are stopped.
  feed_->OnDrained({});
  {
    const std::lock_guard lock(readersMutex);
    for (const std::uint64_t each : offers_) offered.erase(each);
  }
  for (const std::weak_ptr<KeptReader>& each : readers_) {
    if (const std::shared_ptr<KeptReader> reader = each.lock()) reader->Stop();
  }
}

void KeptSource::OnLetGo(std::function<void()> letGo) {
  letGo_ = std::move(letGo);
  // Holds the source weakly, since it may be gone before the queued call runs. It must be owned by
  // a shared_ptr, or `letGo` is never called.
  feed_->OnDrained([source = weak_from_this()] {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [source] {
          const std::shared_ptr<KeptSource> alive = source.lock();
          if (alive && alive->letGo_) alive->letGo_();
        },
        Qt::QueuedConnection);
  });
}

std::optional<KeptSource::Offer> KeptSource::At(double seconds) {
  const std::optional<KeptStream::Start> start = kept_->KeyFrameAt(seconds);
  // Returns before the feed is drained, so the engine can read on from it.
  if (!start) return std::nullopt;
  // The engine reads no more from the feed, which goes on for the keeping.
  feed_->Drain();
  offered_ = true;
  auto reader = std::make_shared<KeptReader>(
      kept_, *start, [feed = feed_] { return feed->Ending() != FeedBuffer::End::None; });
  std::erase_if(readers_, [](const std::weak_ptr<KeptReader>& each) { return each.expired(); });
  readers_.push_back(reader);
  const std::lock_guard lock(readersMutex);
  // Forgets the numbers the engine has opened since; this reads `offered`, hence after the lock.
  std::erase_if(offers_, [](std::uint64_t each) { return !offered.contains(each); });
  offered.emplace(++lastNumber, std::move(reader));
  offers_.push_back(lastNumber);
  // The time is the key frame's: asked for 12 with key frames at 10 and 14, it is 10.
  return Offer{QByteArray(kProtocol) + "://" + QByteArray::number(lastNumber), start->seconds};
}
