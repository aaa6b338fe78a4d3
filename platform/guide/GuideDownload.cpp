#include "platform/guide/GuideDownload.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr long kMaxRedirections = 5;
constexpr long kConnectSeconds = 20;
// A transfer slower than this many bytes a second for this long is given up on.
constexpr long kLowSpeedBytes = 1024;
constexpr long kLowSpeedSeconds = 60;

struct CurlFree {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct FileClose {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Where a body goes: into a file, or the first bytes of it into memory.
struct Transfer {
  std::FILE* file = nullptr;
  std::string head;
  std::size_t headSize = 0;
  std::int64_t written = 0;
  bool failed = false;
};

std::size_t WriteBody(char* bytes, std::size_t size, std::size_t count, void* data) {
  auto& transfer = *static_cast<Transfer*>(data);
  const std::size_t total = size * count;
  transfer.written += static_cast<std::int64_t>(total);
  if (transfer.file == nullptr) {
    transfer.head.append(bytes, std::min(total, transfer.headSize - transfer.head.size()));
    // Enough: the transfer ends here, as a failed write.
    return transfer.head.size() < transfer.headSize ? total : 0;
  }
  if (transfer.written > kMaxGuideBytes || std::fwrite(bytes, 1, total, transfer.file) != total) {
    transfer.failed = true;
    return 0;
  }
  return total;
}

int Progress(void* data, curl_off_t /*total*/, curl_off_t /*now*/, curl_off_t /*upTotal*/,
             curl_off_t /*upNow*/) {
  return static_cast<const std::atomic<bool>*>(data)->load() ? 1 : 0;
}

void SetOptions(CURL* curl, const std::string& address, Transfer& transfer,
                const std::atomic<bool>& cancel) {
  curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirections);
  // The body is kept compressed as served; the reader inflates it.
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip");
  curl_easy_setopt(curl, CURLOPT_HTTP_CONTENT_DECODING, 0L);
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "efir/1.0");
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytes);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxGuideBytes));
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &cancel);
}

}  // namespace

bool GuideDownload::Fetch(const std::string& address, const std::string& path,
                          const std::atomic<bool>& cancel) {
  const std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
  const std::unique_ptr<std::FILE, FileClose> file(std::fopen(path.c_str(), "wb"));
  if (!curl || !file) return false;
  Transfer transfer;
  transfer.file = file.get();
  SetOptions(curl.get(), address, transfer, cancel);
  const CURLcode result = curl_easy_perform(curl.get());
  return result == CURLE_OK && !transfer.failed && std::fflush(file.get()) == 0;
}

std::string GuideDownload::Head(const std::string& address, std::size_t size,
                                const std::atomic<bool>& cancel) {
  const std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
  if (!curl || size == 0) return {};
  Transfer transfer;
  transfer.headSize = size;
  SetOptions(curl.get(), address, transfer, cancel);
  const CURLcode result = curl_easy_perform(curl.get());
  if (result != CURLE_OK && result != CURLE_WRITE_ERROR) return {};
  return std::move(transfer.head);
}
