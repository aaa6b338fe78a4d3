#pragma once

#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>

// A PulseAudio sound server of the benchmark's own, playing into a null sink, that counts the
// underruns of the streams played to it: the moments a stream's sound ran out while it
// played. Throws std::runtime_error when it does not start; ends with the object. Needs the
// pulseaudio package.
class SoundServer {
 public:
  SoundServer();
  ~SoundServer();
  SoundServer(const SoundServer&) = delete;
  SoundServer& operator=(const SoundServer&) = delete;

  // What PULSE_SERVER is set to for a client to play here.
  QByteArray Address() const;
  // The underruns so far, of every stream.
  int Underruns() const;

 private:
  QTemporaryDir folder_;
  QProcess server_;
};
