#pragma once

// The guide's download through efir's one transport (platform/net): the same proxies, the same
// certificate checks, the same redirection rules as the streams. The guide's own thread waits
// for it; the bytes are made and read on the network thread.

#include <cstdint>

#include "platform/guide/GuideTransport.h"

// However large a guide claims to be, no more than this much of it is fetched.
constexpr std::int64_t kMaxGuideBytes = std::int64_t{2} << 30;

class GuideDownload : public GuideTransport {
 public:
  bool Fetch(const std::string& address, const std::string& path,
             const std::atomic<bool>& cancel) override;
  std::string Head(const std::string& address, std::size_t size,
                   const std::atomic<bool>& cancel) override;
};
