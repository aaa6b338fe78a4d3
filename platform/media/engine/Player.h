#pragma once

// One player of the engine (libmpv) with the renderer of its pictures. The layer's rules
// (threads, ownership, order of teardown) are in README.md beside this file.

#include <QByteArray>
#include <QObject>
#include <QPointer>

class QEventLoop;
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "platform/media/engine/BufferBuilder.h"
#include "platform/media/engine/CacheRecording.h"
#include "platform/media/engine/CacheTimeShift.h"
#include "platform/media/engine/FileOptions.h"
#include "platform/media/engine/PlayerSettings.h"
#include "platform/media/video/FrameRenderer.h"
#include "platform/media/video/VideoWindowWidget.h"

struct mpv_handle;
struct mpv_event_property;
struct mpv_node;

class Player : public QObject {
  Q_OBJECT

 public:
  enum class OpenState { Idle, Opening, Open, Failed, GivenUp };

  // Null when the engine cannot be started.
  static std::unique_ptr<Player> Create(const PlayerSettings& settings);
  ~Player() override;

  const PlayerSettings& Settings() const { return settings_; }
  // What the engine sends as its user agent.
  // What the engine sends as its user agent where an address names none.
  static QByteArray UserAgent() { return kEngineUserAgent; }
  // Null when the player can show no pictures (sound still plays).
  FrameRenderer* Renderer() const { return renderer_.get(); }
  // The window that shows the pictures, kept from one stream to the next (made anew if an
  // owner destroyed it).
  VideoWindowWidget* Window();

  // Starts opening the address, paused; the outcome comes as State() leaves Opening. An http(s)
  // address may carry header fields after a "|"; a playlist plays its first entry that opens.
  // With `engineSource`, the engine reads the address's stream from there (a feed of ours); it
  // is opened again from the address itself.
  void Open(const QByteArray& address, const QByteArray& engineSource = {});
  OpenState State() const { return state_; }
  void Play();
  // Ends the stream; the player can open another one afterwards.
  void Stop();
  // Ends an open that takes too long; the engine may stay busy with it for a while.
  void GiveUp();
  // One of the engine's numeric properties, a flag as 0 or 1; nullopt while it has no value.
  // Runs the event loop while it waits for the engine's answer (up to 2 s).
  std::optional<double> NumberProperty(const char* name);
  // Whether the open stream plays on: it has not reached its end or broken off.
  bool PlaysOn() const { return state_ == OpenState::Open && !ended_; }
  // Whether the open stream is a live one: from the network, and without a place to seek to.
  bool Live() const { return network_ && !seekable_; }
  // Opens the address of the open stream again and plays it, keeping the last picture until
  // the first new one. The outcome comes as advanced() or as ended().
  void Reopen();

  // --- Sound, sent to the engine without waiting; what it plays is what it last reported.
  // The volume in percent of full, 0 to 100, kept from one stream to the next; Volume() is the
  // one last set.
  void SetVolume(double percent);
  double Volume() const { return volume_; }
  struct SoundTrack {
    int64_t id = 0;
    QByteArray language;
    QByteArray title;
    bool selected = false;
  };
  // The open stream's sound tracks, in its order.
  const std::vector<SoundTrack>& SoundTracks() const { return soundTracks_; }
  void SelectSoundTrack(int64_t id);

  // --- Pausing and going back in the open stream, and recording it, within the engine's cache.
  CacheTimeShift& TimeShift() { return timeShift_; }
  CacheRecording& Recording() { return recording_; }

  // Lets go of a player whose engine may be stuck inside a blocking call: it is shut down
  // away from the GUI thread, and waited for, within a deadline, when the application ends.
  static void Abandon(std::unique_ptr<Player> player);

 signals:
  // The open stream has reached its end or broken off; its last picture stays.
  void ended();
  // The open stream's playback has moved on.
  void advanced();

 private:
  Player(mpv_handle* handle, const PlayerSettings& settings);
  void DrainEvents();
  void PropertyChanged(uint64_t observed, const mpv_event_property& property);
  void SetPaused(bool paused);
  enum class Start { Paused, Playing };
  // Opens address_ with streamOptions_.
  // Loads `source`, the address or a feed of ours serving it.
  void Load(Start start, const QByteArray& source);
  // Reads the open stream from `source` now, what efir keeps of it; `live` as a live start.
  void ReadFrom(const QByteArray& source, Start start, bool live);
  void LoadFile(Start start, const QByteArray& source);
  void Replied(uint64_t read, int error, const mpv_event_property& property);
  void StreamEnded();
  void TracksChanged(const mpv_event_property& property);
  void FieldsChanged(const mpv_event_property& property);
  void WatchFields();
  void Command(std::initializer_list<const char*> arguments);
  void SetFlag(const char* name, bool value);
  void StartBuffer();
  void BuildBuffer(std::optional<double> speed);
  void SetSpeed(double speed);
  void ChooseDecoder(uint64_t hook);
  void ContinueWithDecoder(const mpv_node* trackList);

  mpv_handle* handle_;
  PlayerSettings settings_;
  QByteArray address_;
  bool network_ = false;
  bool seekable_ = true;
  // The open stream's header fields and probe option, given again when it is reopened.
  FileOptions streamOptions_;
  std::unique_ptr<FrameRenderer> renderer_;
  QPointer<VideoWindowWidget> window_;
  OpenState state_ = OpenState::Idle;
  bool awaitingStart_ = false;
  bool ended_ = false;
  // Counts the opens, so that a reply about an earlier stream's end is known as such.
  uint64_t opens_ = 0;
  uint64_t endedAtOpen_ = 0;
  int64_t endedEntry_ = 0;
  // A probe's read while it waits for the engine's answer.
  struct NumberRead {
    QEventLoop* loop = nullptr;
    std::optional<double> value;
  };
  NumberRead number_;
  double volume_ = 100;
  std::vector<SoundTrack> soundTracks_;
  bool deinterlacing_ = false;
  // A live stream's buffer, built after its first picture (with efir's profile only).
  BufferBuilder buffer_{LiveBufferPlan};
  bool slowed_ = false;
  bool waitsForCache_ = false;
  // A stream's decoder is chosen from its tracks while the engine waits in its hook; the
  // engine is told to go on from a thread of its own, since that call waits for its core.
  uint64_t decoderHook_ = 0;
  std::thread decoderChosen_;
  CacheTimeShift timeShift_;
  CacheRecording recording_;
};
