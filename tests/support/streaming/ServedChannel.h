#pragma once

// Playing channels that loopback servers stream: the servers a test case starts, and a fixture
// that shows the window to choose them in. Header only: it needs the program.

#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "support/DialogWatcher.h"
#include "support/streaming/PlaybackWindow.h"

namespace streaming {

// A server that runs while the test uses its address (none for a name that cannot resolve).
struct Served {
  std::shared_ptr<void> server;
  QString address;
};

template <class Server, class... Arguments>
Served Serve(Arguments... arguments) {
  auto server = std::make_shared<Server>(arguments...);
  return {server, server->Url()};
}

// A case of a test: its name, and how to start what serves it.
struct ServedCase {
  const char* label;
  std::function<Served()> serve;
};

inline void PrintTo(const ServedCase& served, std::ostream* out) { *out << served.label; }

inline std::string ServedCaseName(const testing::TestParamInfo<ServedCase>& info) {
  return info.param.label;
}

// The case's server runs, the window is shown, and every dialog it opens is recorded.
class ServedChannelTest : public testing::TestWithParam<ServedCase> {
 protected:
  const Served served_ = GetParam().serve();
  DialogWatcher dialogs_;
  PlaybackWindow window_;
};

}  // namespace streaming
