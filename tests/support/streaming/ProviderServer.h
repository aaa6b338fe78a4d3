#pragma once

// A provider of network TV on 127.0.0.1: several live channels over HTTP at addresses that
// name no kind of media (/play/1, /play/2, ...), each played out around the clock like
// TsBroadcaster, with the provider's rule for connections held at the same time.

#include <QString>
#include <memory>
#include <vector>

#include "support/streaming/JoinLog.h"

namespace streaming {

class Listener;

class ProviderServer {
 public:
  enum class Allowance {
    Many,        // any number of connections
    OneAtATime,  // a connection made while another is open is answered 503
    NewestOnly,  // a new connection cuts off every older one
  };

  // Channel i plays clips[i].
  ProviderServer(const std::vector<QString>& clips, Allowance allowance);
  // A connection made while `mostAtOnce` others are open is answered 503.
  ProviderServer(const std::vector<QString>& clips, int mostAtOnce);
  ~ProviderServer();
  ProviderServer(const ProviderServer&) = delete;
  ProviderServer& operator=(const ProviderServer&) = delete;

  int Channels() const;
  QString Url(int channel) const;  // http://127.0.0.1:PORT/play/<channel + 1>
  // The connections taken so far, refused ones included.
  int Connections() const;
  // The connections answered 503 so far.
  int Refusals() const;
  // The connections open now.
  int Open() const;
  // The most connections open at once so far.
  int MostOpen() const;
  // The joins of one channel, for its limit.
  const JoinLog& Joins(int channel) const;

 private:
  ProviderServer(const std::vector<QString>& clips, Allowance allowance, int mostAtOnce);

  struct Provider;
  std::shared_ptr<Provider> provider_;
  std::unique_ptr<Listener> listener_;
};

}  // namespace streaming
