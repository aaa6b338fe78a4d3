#include "platform/media/FilterGraphManager.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QString>
#include <chrono>

#include "platform/com/ComObject.h"
#include "platform/feeds/PlaylistResolver.h"
#include "platform/feeds/ReadyFeeds.h"
#include "platform/feeds/StreamFeed.h"
#include "platform/forms/BusyScope.h"
#include "platform/media/VolumeScale.h"
#include "platform/media/engine/FedStreamCache.h"
#include "platform/media/engine/PlayerPool.h"
#include "platform/timeshift/KeptStreamFolder.h"

namespace {

using namespace std::chrono_literals;

// However the source behaves, RenderFile answers within this time.
constexpr int openDeadlineMilliseconds = 9000;

// A live stream whose playback stands still this long has broken off, even while its
// connection stays open.
constexpr auto kStallTime = 5s;

}  // namespace

HRESULT FilterGraphManager::Create(const GraphSettings& settings, REFIID riid, void** object) {
  std::unique_ptr<Player> player = TakePlayer(settings.player);
  // No graph exists without a player, so the other methods use player_ without a null check.
  if (!player) return E_FAIL;
  return HandOut(static_cast<IGraphBuilder*>(new FilterGraphManager(std::move(player), settings)),
                 riid, object);
}

FilterGraphManager::FilterGraphManager(std::unique_ptr<Player> player,
                                       const GraphSettings& settings)
    : player_(std::move(player)) {
  stalled_.setSingleShot(true);
  stalled_.setInterval(kStallTime);
  QObject::connect(&stalled_, &QTimer::timeout, watch_.get(), [this] { Broken(); });
  QObject::connect(player_.get(), &Player::advanced, watch_.get(), [this] { Advanced(); });
  QObject::connect(player_.get(), &Player::ended, watch_.get(), [this] { Ended(); });
  // A player may have no renderer; PictureMayHaveChanged is then called from Ended alone.
  if (FrameRenderer* renderer = player_->Renderer()) {
    QObject::connect(renderer, &FrameRenderer::pictureChanged, watch_.get(),
                     [this] { PictureMayHaveChanged(); });
  }
  if (settings.firstPicture && player_->Renderer()) {
    // Takes the window from the player directly, so window_ stays null until a caller first needs
    // it through Window().
    QObject::connect(player_->Window(), &VideoWindowWidget::firstPicturePainted, watch_.get(),
                     settings.firstPicture);
  }
}

FilterGraphManager::~FilterGraphManager() {
  watch_.reset();
  StopCatchingKeyFrame();
  recorder_.reset();
  if (window_) window_->Retire();
  // The spare player keeps nothing of this stream: its kept source goes with the graph.
  player_->TimeShift().KeepBeyondCache(nullptr);
  // Between attempts to reach its server, the engine may be stuck in a name lookup.
  if (broken_) player_->GiveUp();
  ReturnPlayer(std::move(player_));
  // Before the next graph connects: a provider may allow one connection at a time.
  keptSource_.reset();
  source_.reset();
  PlayingFrom({});
}

HRESULT FilterGraphManager::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IGraphBuilder) {
    *object = static_cast<IGraphBuilder*>(this);
  } else if (riid == IID_IMediaControl) {
    *object = static_cast<IMediaControl*>(this);
  } else if (riid == IID_IVideoWindow) {
    *object = static_cast<IVideoWindow*>(this);
  } else if (riid == IID_IMediaEventEx) {
    *object = static_cast<IMediaEventEx*>(this);
  } else if (riid == IID_IGraphProbe) {
    *object = static_cast<IGraphProbe*>(this);
  } else if (riid == IID_IBasicAudio) {
    *object = static_cast<IBasicAudio*>(this);
  } else if (riid == IID_IAMStreamSelect) {
    *object = static_cast<IAMStreamSelect*>(this);
  } else if (riid == IID_ITimeShift) {
    *object = static_cast<ITimeShift*>(this);
  } else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG FilterGraphManager::AddRef() { return ++references_; }

ULONG FilterGraphManager::Release() {
  // The count is copied to a local because the member is gone after the delete.
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT FilterGraphManager::RenderFile(LPCWSTR file, LPCWSTR /*playList*/) {
  if (!file) return E_POINTER;
  const QByteArray address = QString::fromUtf16(file).toUtf8();
  if (address.isEmpty()) return VFW_E_CANNOT_RENDER;
  address_ = address;
  PlayingFrom(address);
  BusyScope busy;
  rendering_ = true;
  aborted_ = false;
  const QDeadlineTimer deadline(openDeadlineMilliseconds);
  if (std::shared_ptr<StreamFeed> ready = readyfeeds::Take(address, Player::UserAgent()))
    OpenAndWait(address, std::move(ready), busy, deadline);
  PlaylistResolver addresses(
      address, deadline,
      [this, &busy](int maxMilliseconds) {
        return busy.ProcessEventsUnlessClosing(maxMilliseconds) && !aborted_;
      },
      Player::UserAgent());
  // A playlist's entries are tried in turn until one opens.
  while (player_->State() != Player::OpenState::Open && !deadline.hasExpired() &&
         !BusyScope::CloseWaiting() && !aborted_) {
    const std::optional<QByteArray> next = addresses.Next();
    if (!next || aborted_) break;
    OpenAndWait(*next, addresses.TakeFeed(), busy, deadline);
    if (player_->State() != Player::OpenState::Failed) break;
  }
  rendering_ = false;
  // Given up for another channel, or cut short by a close, a signal or the session's end: the
  // engine may be stuck in a name lookup or a connection, and is left to end alone.
  if (aborted_ || (player_->State() != Player::OpenState::Open && BusyScope::CloseWaiting())) {
    if (player_->State() == Player::OpenState::Opening) player_->GiveUp();
    return E_ABORT;
  }
  switch (player_->State()) {
    case Player::OpenState::Open:
      return S_OK;
    case Player::OpenState::Opening:
      player_->GiveUp();
      return VFW_E_TIMEOUT;
    default:
      return VFW_E_CANNOT_RENDER;
  }
}

void FilterGraphManager::OpenAndWait(const QByteArray& address, std::shared_ptr<StreamFeed> feed,
                                     BusyScope& busy, const QDeadlineTimer& deadline) {
  keptSource_.reset();
  source_.reset();
  kept_.reset();
  StopCatchingKeyFrame();
  if (feed) {
    kept_ = std::make_shared<KeptStream>(KeptBounds{.folder = KeptStreamFolder()});
    feed->Buffer().Tap([kept = kept_, catcher = CatchKeyFrame()](const QByteArray& bytes) {
      kept->Append(bytes);
      catcher->Arrived(bytes);
    });
    // An engine that stands longer than its cache holds is let go: what is kept serves it.
    feed->Buffer().DrainPast(CurrentFedStreamCache().feedBytes);
    keptSource_ = std::make_shared<KeptSource>(kept_, feed->SharedBuffer());
    source_ = std::make_unique<FeedSource>(std::move(feed));
  }
  player_->Open(address, source_ ? source_->EngineAddress() : QByteArray());
  if (keptSource_) player_->TimeShift().KeepBeyondCache(keptSource_);
  // A close, a signal or the session's end cuts the wait short: the program is ending.
  while (player_->State() == Player::OpenState::Opening && !deadline.hasExpired() &&
         !BusyScope::CloseWaiting() && !aborted_)
    busy.ProcessEvents(static_cast<int>(deadline.remainingTime()));
}

std::shared_ptr<KeyFrameCatcher> FilterGraphManager::CatchKeyFrame() {
  if (!keyFrameDecoder_) {
    keyFrameDecoder_ = std::make_unique<KeyFrameDecoder>();
    QObject::connect(keyFrameDecoder_.get(), &KeyFrameDecoder::Decoded, watch_.get(),
                     [this](const QImage& picture) {
                       if (window_) window_->ShowStandIn(picture);
                     });
  }
  keyFrameCatcher_ = std::make_shared<KeyFrameCatcher>(
      [decoder = keyFrameDecoder_.get()](const QByteArray& stream) { decoder->Decode(stream); });
  return keyFrameCatcher_;
}

void FilterGraphManager::StopCatchingKeyFrame() {
  if (keyFrameCatcher_) keyFrameCatcher_->Detach();
  keyFrameCatcher_.reset();
  if (keyFrameDecoder_) keyFrameDecoder_->Cancel();
}

HRESULT FilterGraphManager::Abort() {
  if (rendering_) aborted_ = true;
  return S_OK;
}

HRESULT FilterGraphManager::Run() {
  // Set before the player starts, so that the first advance already finds it.
  runAwaitingPlay_ = true;
  if (broken_) {
    // An opening that never gets the stream going counts as one more break.
    stalled_.start();
    // broken_ stays set until the stream moves, so another Run before then reopens it again
    // instead of calling Play.
    player_->Reopen();
  } else {
    player_->Play();
  }
  return S_OK;
}

void FilterGraphManager::Advanced() {
  // A step while paused moves the position too; a paused stream has not broken off.
  if (!player_->TimeShift().Paused()) stalled_.start();
  if (!runAwaitingPlay_) return;
  runAwaitingPlay_ = false;
  broken_ = false;
  Notify(EC_STREAM_PLAYING);
}

void FilterGraphManager::Ended() {
  // Done first, so that a picture which stops here is reported ahead of EC_COMPLETE or
  // EC_STREAM_BROKEN.
  PictureMayHaveChanged();
  if (player_->Live()) {
    Broken();
  } else {
    stalled_.stop();
    Notify(EC_COMPLETE);
  }
}

void FilterGraphManager::Broken() {
  if (!player_->Live()) return;
  readyfeeds::PlayingBroke(address_);
  // The engine opens the address again itself: its feed, and what was kept of it, ends.
  recorder_.reset();
  player_->TimeShift().KeepBeyondCache(nullptr);
  // Before the engine connects again: a feed that went on for the keeping alone is not ended
  // by the engine's close.
  if (keptSource_ && keptSource_->FeedLetGo()) source_.reset();
  keptSource_.reset();
  kept_.reset();
  stalled_.stop();
  broken_ = true;
  runAwaitingPlay_ = false;
  Notify(EC_STREAM_BROKEN);
}

void FilterGraphManager::PictureMayHaveChanged() {
  // Neither sound alone nor the last picture of a stream that has stopped moves on.
  const bool moving =
      window_ && window_->isVisible() && player_->PlaysOn() && !player_->TimeShift().Paused();
  if (moving == pictureMoving_) return;
  pictureMoving_ = moving;
  Notify(EC_PICTURE_MOVING, moving ? 1 : 0);
}

void FilterGraphManager::Notify(LONG code, LONG_PTR param1) {
  // Queued even when there is no window to notify; GetEvent can still fetch it. The message does
  // not carry the event, so a handler that empties the queue at one message may get E_ABORT at the
  // next.
  events_.push_back({code, param1});
  if (!notifyWindow_) return;
  // Qt takes the posted event and frees it once delivered.
  QCoreApplication::postEvent(notifyWindow_, new QEvent(static_cast<QEvent::Type>(notifyMessage_)));
}

HRESULT FilterGraphManager::GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2,
                                     LONG /*timeout*/) {
  if (!code || !param1 || !param2) return E_POINTER;
  if (events_.empty()) return E_ABORT;
  // A copy, since pop_front destroys the element.
  const Event event = events_.front();
  events_.pop_front();
  *code = event.code;
  *param1 = event.param1;
  *param2 = 0;
  return S_OK;
}

HRESULT FilterGraphManager::FreeEventParams(LONG /*code*/, LONG_PTR /*param1*/,
                                            LONG_PTR /*param2*/) {
  // No event here carries anything to free.
  return S_OK;
}

HRESULT FilterGraphManager::SetNotifyWindow(OAHWND window, LONG message, LONG_PTR /*instance*/) {
  // Events already in the queue post nothing to the new window; they wait for its next GetEvent.
  notifyWindow_ = window;
  // Notify casts this number to a QEvent type, so it must be one that the window's event handler
  // recognises.
  notifyMessage_ = message;
  return S_OK;
}

std::optional<double> FilterGraphManager::EngineNumber(const char* property) {
  return player_->NumberProperty(property);
}

VideoWindowWidget* FilterGraphManager::Window() {
  // A null window_ may mean "not asked for yet" or "destroyed by its owner". The flag tells them
  // apart, so that the player is asked only once here.
  if (!windowMade_) {
    windowMade_ = true;
    window_ = player_->Window();
  }
  return window_;
}

HRESULT FilterGraphManager::put_Owner(OAHWND owner) {
  VideoWindowWidget* window = Window();
  if (!window) return E_FAIL;
  window->SetOwner(owner);
  return S_OK;
}

HRESULT FilterGraphManager::put_WindowStyle(LONG /*style*/) {
  // A child widget is always a child window that its siblings are not drawn over.
  return Window() ? S_OK : E_FAIL;
}

HRESULT FilterGraphManager::put_MessageDrain(OAHWND drain) {
  VideoWindowWidget* window = Window();
  if (!window) return E_FAIL;
  window->SetMessageDrain(drain);
  return S_OK;
}

HRESULT FilterGraphManager::SetWindowPosition(LONG left, LONG top, LONG width, LONG height) {
  VideoWindowWidget* window = Window();
  if (!window) return E_FAIL;
  window->SetPosition(QRect(left, top, width, height));
  return S_OK;
}

// --- Sound.

HRESULT FilterGraphManager::put_Volume(LONG volume) {
  if (volume < kSilentVolume || volume > 0) return E_INVALIDARG;
  // The player holds the volume as a percentage and the graph keeps no copy, so get_Volume
  // converts the player's value back.
  player_->SetVolume(PercentOfVolume(volume));
  return S_OK;
}

HRESULT FilterGraphManager::get_Volume(LONG* volume) {
  if (!volume) return E_POINTER;
  *volume = VolumeOfPercent(player_->Volume());
  return S_OK;
}

HRESULT FilterGraphManager::Count(DWORD* streams) {
  if (!streams) return E_POINTER;
  *streams = static_cast<DWORD>(player_->SoundTracks().size());
  return S_OK;
}

HRESULT FilterGraphManager::Info(LONG index, DWORD* flags, std::u16string* language,
                                 std::u16string* name) {
  const std::vector<Player::SoundTrack>& tracks = player_->SoundTracks();
  // With two tracks, 0 and 1 pass while -1 and 2 are refused; with no tracks every index is
  // refused.
  if (index < 0 || static_cast<size_t>(index) >= tracks.size()) return E_INVALIDARG;
  const Player::SoundTrack& track = tracks[static_cast<size_t>(index)];
  if (flags) *flags = track.selected ? AMSTREAMSELECTINFO_ENABLED : 0;
  if (language) *language = QString::fromUtf8(track.language).toStdU16String();
  if (name) *name = QString::fromUtf8(track.title).toStdU16String();
  return S_OK;
}

HRESULT FilterGraphManager::Enable(LONG index, DWORD flags) {
  const std::vector<Player::SoundTrack>& tracks = player_->SoundTracks();
  if (index < 0 || static_cast<size_t>(index) >= tracks.size()) return E_INVALIDARG;
  // Tested after the index, so a bad index gives E_INVALIDARG whatever the flags are.
  if (flags != AMSTREAMSELECTENABLE_ENABLE) return E_NOTIMPL;
  // Callers choose by position in the list, the player by the track's own id.
  player_->SelectSoundTrack(tracks[static_cast<size_t>(index)].id);
  return S_OK;
}
