#pragma once

// The filter graph manager: one graph plays one address through one player, has one video
// window, and tells what happens to its stream as events.

#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <memory>

#include "platform/media/FilterGraph.h"
#include "platform/media/GraphProbe.h"
#include "platform/media/GraphSettings.h"
#include "platform/media/TimeShift.h"
#include "platform/media/engine/FeedSource.h"
#include "platform/media/engine/KeptSource.h"
#include "platform/media/engine/Player.h"
#include "platform/media/keyframe/KeyFrameCatcher.h"
#include "platform/media/keyframe/KeyFrameDecoder.h"
#include "platform/media/video/VideoWindowWidget.h"
#include "platform/timeshift/KeptStream.h"
#include "platform/timeshift/StreamRecorder.h"

class BusyScope;

class FilterGraphManager final : public IGraphBuilder,
                                 public IMediaControl,
                                 public IVideoWindow,
                                 public IMediaEventEx,
                                 public IGraphProbe,
                                 public IBasicAudio,
                                 public IAMStreamSelect,
                                 public ITimeShift {
 public:
  // A new graph, with its first reference stored as the interface `riid` in *object.
  static HRESULT Create(const GraphSettings& settings, REFIID riid, void** object);

  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT RenderFile(LPCWSTR file, LPCWSTR playList) override;
  HRESULT Abort() override;
  HRESULT Run() override;
  HRESULT put_Owner(OAHWND owner) override;
  HRESULT put_WindowStyle(LONG style) override;
  HRESULT put_MessageDrain(OAHWND drain) override;
  HRESULT SetWindowPosition(LONG left, LONG top, LONG width, LONG height) override;
  HRESULT GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG timeout) override;
  HRESULT FreeEventParams(LONG code, LONG_PTR param1, LONG_PTR param2) override;
  HRESULT SetNotifyWindow(OAHWND window, LONG message, LONG_PTR instance) override;
  std::optional<double> EngineNumber(const char* property) override;

  // Sound, handed to the player.
  HRESULT put_Volume(LONG volume) override;
  HRESULT get_Volume(LONG* volume) override;
  HRESULT Count(DWORD* streams) override;
  HRESULT Info(LONG index, DWORD* flags, std::u16string* language, std::u16string* name) override;
  HRESULT Enable(LONG index, DWORD flags) override;

  // Pausing, going back and recording, within what the player's engine keeps.
  HRESULT Pause() override;
  HRESULT Play() override;
  HRESULT get_Paused(bool* paused) override;
  HRESULT Step(LONG seconds) override;
  HRESULT PlayLive() override;
  HRESULT get_BehindLive(LONG* milliseconds) override;
  HRESULT StartRecording(LPCWSTR path) override;
  HRESULT StopRecording() override;
  HRESULT get_Recording(RecordingState* state) override;

  FilterGraphManager(const FilterGraphManager&) = delete;
  FilterGraphManager& operator=(const FilterGraphManager&) = delete;

 private:
  FilterGraphManager(std::unique_ptr<Player> player, const GraphSettings& settings);
  ~FilterGraphManager();

  // The video window, made on first use; null once its owner has destroyed it.
  VideoWindowWidget* Window();

  // Opens the address, from the feed when there is one, and waits for the outcome until
  // `deadline` or an Abort, running the event loop.
  void OpenAndWait(const QByteArray& address, std::shared_ptr<StreamFeed> feed, BusyScope& busy,
                   const QDeadlineTimer& deadline);

  // Watches a new feed for its first key frame, to be shown until the engine's first picture.
  std::shared_ptr<KeyFrameCatcher> CatchKeyFrame();
  void StopCatchingKeyFrame();

  void Advanced();
  void Ended();
  void Broken();
  void PictureMayHaveChanged();
  // Whether the stream is kept, so that it can be paused and gone back in.
  bool Kept() const;
  void Notify(LONG code, LONG_PTR param1 = 0);

  struct Event {
    LONG code;
    LONG_PTR param1;
  };

  ULONG references_ = 0;
  std::unique_ptr<Player> player_;
  // The address RenderFile was given, as typed.
  QByteArray address_;
  // The feed the open stream is read from; it goes after the player has stopped reading.
  std::unique_ptr<FeedSource> source_;
  // What is kept of the feed's stream as it came, for recordings of it; null for a stream the
  // engine reads itself, which its own cache records.
  std::shared_ptr<KeptStream> kept_;
  // What is kept, as the engine's source once it reads from there; shared with the time shift.
  std::shared_ptr<KeptSource> keptSource_;
  std::unique_ptr<StreamRecorder> recorder_;
  // Made with the first feed: decodes its key frame on a thread of its own.
  std::unique_ptr<KeyFrameDecoder> keyFrameDecoder_;
  std::shared_ptr<KeyFrameCatcher> keyFrameCatcher_;
  QPointer<VideoWindowWidget> window_;
  bool windowMade_ = false;
  // The context of every connection to the player's signals; it goes first when the graph
  // does, so that none reaches a graph being taken apart.
  std::unique_ptr<QObject> watch_ = std::make_unique<QObject>();
  QTimer stalled_;
  // Run since the stream last moved on: the next move is reported as EC_STREAM_PLAYING.
  bool runAwaitingPlay_ = false;
  bool broken_ = false;
  bool rendering_ = false;
  bool aborted_ = false;
  bool pictureMoving_ = false;
  std::deque<Event> events_;
  QPointer<QWidget> notifyWindow_;
  LONG notifyMessage_ = 0;
};
