#include "support/StalledFifo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace {

// Opens the FIFO for writing and closes it again: a reader waiting in its open goes on and
// finds the end. Without a reader nothing waits, and nothing happens.
void BringAWriter(const QByteArray& path) {
  const int writer = open(path.constData(), O_WRONLY | O_NONBLOCK);
  if (writer >= 0) close(writer);
}

}  // namespace

StalledFifo::StalledFifo(int stallMilliseconds) {
  if (mkfifo(Path().toLocal8Bit().constData(), 0600) != 0)
    throw std::runtime_error("cannot make a FIFO in " + folder_.Path().toStdString());
  watchdog_ = std::thread([this, stallMilliseconds] {
    std::unique_lock lock(mutex_);
    released_.wait_for(lock, std::chrono::milliseconds(stallMilliseconds),
                       [this] { return releasing_; });
    BringAWriter(Path().toLocal8Bit());
  });
}

StalledFifo::~StalledFifo() {
  Release();
  watchdog_.join();
}

void StalledFifo::Release() {
  {
    const std::lock_guard lock(mutex_);
    releasing_ = true;
  }
  released_.notify_all();
}
