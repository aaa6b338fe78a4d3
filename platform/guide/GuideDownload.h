#pragma once

// The guide's download over libcurl's easy interface: gzip asked for and kept as it comes,
// proxies taken from the environment (http_proxy, https_proxy, no_proxy), at most five
// redirections and those only to http and https.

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
