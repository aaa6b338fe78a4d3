#include "platform/media/engine/FeedSource.h"

#include <mpv/client.h>
#include <mpv/stream_cb.h>

#include <map>
#include <mutex>

#include "platform/media/engine/KeptSource.h"

namespace {

constexpr char kProtocol[] = "efirsrc";

// The feeds offered and not yet opened, by number; the engine's thread takes them.
std::mutex offeredMutex;
std::map<std::uint64_t, std::shared_ptr<FeedBuffer>> offered;
std::uint64_t lastOffered = 0;

std::shared_ptr<FeedBuffer> TakeOffered(const char* uri) {
  const QByteArray address(uri);
  const QByteArray prefix = QByteArray(kProtocol) + "://";
  if (!address.startsWith(prefix)) return nullptr;
  bool number = false;
  const std::uint64_t id = address.sliced(prefix.size()).toULongLong(&number);
  const std::lock_guard lock(offeredMutex);
  const auto found = offered.find(id);
  if (!number || found == offered.end()) return nullptr;
  std::shared_ptr<FeedBuffer> buffer = std::move(found->second);
  offered.erase(found);
  return buffer;
}

// The feeds the engine has opened, by the number it was given as the cookie. The engine here
// (0.35) may call a stream's cancel callback after its close callback, whatever its header
// says: the cookie is a number, so that a call after the close finds nothing, never freed
// memory.
std::mutex openedMutex;
std::map<std::uintptr_t, std::shared_ptr<FeedBuffer>> opened;
std::uintptr_t lastOpened = 0;

std::shared_ptr<FeedBuffer> OpenedBuffer(void* cookie) {
  const std::lock_guard lock(openedMutex);
  const auto found = opened.find(reinterpret_cast<std::uintptr_t>(cookie));
  return found == opened.end() ? nullptr : found->second;
}

std::int64_t Read(void* cookie, char* into, std::uint64_t size) {
  // Held for the read, which may wait for bytes while the engine closes the stream.
  const std::shared_ptr<FeedBuffer> buffer = OpenedBuffer(cookie);
  return buffer ? buffer->Read(into, size) : -1;
}

void Cancel(void* cookie) {
  if (const std::shared_ptr<FeedBuffer> buffer = OpenedBuffer(cookie)) buffer->Cancel();
}

void CloseOpened(void* cookie) {
  std::shared_ptr<FeedBuffer> buffer;
  {
    const std::lock_guard lock(openedMutex);
    const auto found = opened.find(reinterpret_cast<std::uintptr_t>(cookie));
    if (found == opened.end()) return;
    buffer = std::move(found->second);
    opened.erase(found);
  }
  buffer->ReaderGone();
}

int Open(void* /*userData*/, char* uri, mpv_stream_cb_info* info) {
  std::shared_ptr<FeedBuffer> buffer = TakeOffered(uri);
  if (!buffer) return MPV_ERROR_LOADING_FAILED;
  {
    const std::lock_guard lock(openedMutex);
    opened.emplace(++lastOpened, std::move(buffer));
    info->cookie = reinterpret_cast<void*>(lastOpened);
  }
  info->read_fn = Read;
  info->seek_fn = nullptr;
  info->size_fn = nullptr;
  info->close_fn = CloseOpened;
  info->cancel_fn = Cancel;
  return 0;
}

}  // namespace

void AddFeedProtocol(mpv_handle* handle) {
  mpv_stream_cb_add_ro(handle, kProtocol, nullptr, Open);
  // What is kept of a feed is read as a source of its own.
  AddKeptProtocol(handle);
}

FeedSource::FeedSource(std::shared_ptr<StreamFeed> feed) : feed_(std::move(feed)) {
  const std::lock_guard lock(offeredMutex);
  id_ = ++lastOffered;
  offered.emplace(id_, feed_->SharedBuffer());
  address_ = QByteArray(kProtocol) + "://" + QByteArray::number(id_);
}

FeedSource::~FeedSource() {
  {
    const std::lock_guard lock(offeredMutex);
    offered.erase(id_);
  }
  feed_->Close();
}
