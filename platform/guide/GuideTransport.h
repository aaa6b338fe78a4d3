#pragma once

// How a guide's bytes are fetched from the network: the one thing the guide needs of a
// transport, so that another one can stand in for the download below.

#include <atomic>
#include <cstddef>
#include <string>

class GuideTransport {
 public:
  virtual ~GuideTransport() = default;
  // Fetches the http(s) `address` into the new file `path` as it is served (gzip stays gzip);
  // false when it could not be had whole. Waits for the network: never on the GUI thread.
  // Gives up soon after `cancel` becomes true.
  virtual bool Fetch(const std::string& address, const std::string& path,
                     const std::atomic<bool>& cancel) = 0;
  // The first bytes the http(s) `address` serves, at most `size`, as served; empty when it
  // serves none. Waits for the network too.
  virtual std::string Head(const std::string& address, std::size_t size,
                           const std::atomic<bool>& cancel) = 0;
};
