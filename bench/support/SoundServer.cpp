/*
 * Runs a private pulseaudio process whose socket, log and home lie in one temporary folder, and
 * counts underruns by searching the log that process writes.
 */
#include "SoundServer.h"

#include <QFile>
#include <QFileInfo>
#include <stdexcept>

#include "EventLoopWaits.h"

namespace {

// What the server's log says when a playing stream's sound has run out, as against a stream
// that was told to drain.
constexpr char kUnderrun[] = "Implicit underrun of";

}  // namespace

SoundServer::SoundServer() {
  if (!folder_.isValid()) throw std::runtime_error("no folder for the sound server");
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("PULSE_RUNTIME_PATH", folder_.path());
  environment.insert("HOME", folder_.path());
  server_.setProcessEnvironment(environment);
  server_.setProcessChannelMode(QProcess::MergedChannels);
  server_.setStandardOutputFile(folder_.filePath("output"));
  server_.start(
      "pulseaudio",
      {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--log-level=debug",
       "--log-target=file:" + folder_.filePath("log"), "-L", "module-null-sink sink_name=null",
       "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + folder_.filePath("native")});
  // A throw here skips the destructor, but the server_ member is still destroyed, and QProcess
  // then kills a process that is still running.
  if (!Await([&] { return QFileInfo::exists(folder_.filePath("native")); }, 10000))
    throw std::runtime_error("the sound server did not start");
}

SoundServer::~SoundServer() {
  server_.terminate();
  if (!server_.waitForFinished(5000)) server_.kill();
  // The process must be gone before folder_ is removed along with its socket and log.
  server_.waitForFinished();
}

QByteArray SoundServer::Address() const { return "unix:" + folder_.filePath("native").toUtf8(); }

int SoundServer::Underruns() const {
  QFile log(folder_.filePath("log"));
  if (!log.open(QIODevice::ReadOnly)) return 0;
  // Each call reads the whole log again, so the count is a total since the server's start.
  return static_cast<int>(log.readAll().count(kUnderrun));
}
