#include "platform/media/FilterGraphManager.h"

#include <QDeadlineTimer>
#include <QString>

#include "platform/forms/BusyScope.h"
#include "platform/media/PlaybackProbe.h"
#include "platform/media/VolumeScale.h"
#include "platform/media/engine/PlayerPool.h"
#include "platform/streams/PlaylistResolver.h"

namespace {

// However the source behaves, RenderFile answers within this time.
constexpr int openDeadlineMilliseconds = 9000;

}  // namespace

HRESULT FilterGraphManager::Create(REFIID riid, void** object) {
  std::unique_ptr<Player> player = TakePlayer(ActivePlayerProfile());
  if (!player) return E_FAIL;
  auto* graph = new FilterGraphManager(std::move(player));
  graph->AddRef();
  const HRESULT result = graph->QueryInterface(riid, object);
  graph->Release();  // the reference QueryInterface made, if any, keeps the graph
  return result;
}

FilterGraphManager::FilterGraphManager(std::unique_ptr<Player> player)
    : player_(std::move(player)) {
  const auto keepScreenAwake = [this] { KeepScreenAwake(); };
  if (FrameRenderer* renderer = player_->Renderer())
    QObject::connect(renderer, &FrameRenderer::pictureChanged, &screenAwake_, keepScreenAwake);
  QObject::connect(player_.get(), &Player::ended, &screenAwake_, keepScreenAwake);
}

FilterGraphManager::~FilterGraphManager() {
  if (window_) window_->Retire();
  // Between attempts to reach its server, the engine may be stuck in a name lookup.
  if (reconnector_ && reconnector_->Reconnecting()) player_->GiveUp();
  reconnector_.reset();
  ReturnPlayer(std::move(player_));
}

HRESULT FilterGraphManager::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IGraphBuilder) {
    *object = static_cast<IGraphBuilder*>(this);
  } else if (riid == IID_IMediaControl) {
    *object = static_cast<IMediaControl*>(this);
  } else if (riid == IID_IVideoWindow) {
    *object = static_cast<IVideoWindow*>(this);
  } else if (riid == IID_IBasicAudio) {
    *object = static_cast<IBasicAudio*>(this);
  } else if (riid == IID_IAMStreamSelect) {
    *object = static_cast<IAMStreamSelect*>(this);
  } else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG FilterGraphManager::AddRef() { return ++references_; }

ULONG FilterGraphManager::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT FilterGraphManager::RenderFile(LPCWSTR file, LPCWSTR /*playList*/) {
  if (!file) return E_POINTER;
  const QByteArray address = QString::fromUtf16(file).toUtf8();
  if (address.isEmpty()) return VFW_E_CANNOT_RENDER;
  BusyScope busy;
  const QDeadlineTimer deadline(openDeadlineMilliseconds);
  PlaylistResolver addresses(address, deadline,
                             [&busy](int maxMilliseconds) { busy.ProcessEvents(maxMilliseconds); });
  // A playlist's entries are tried in turn until one opens.
  while (const std::optional<QByteArray> next = addresses.Next()) {
    player_->Open(*next);
    while (player_->State() == Player::OpenState::Opening && !deadline.hasExpired()) {
      busy.ProcessEvents(static_cast<int>(deadline.remainingTime()));
    }
    if (player_->State() != Player::OpenState::Failed) break;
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

HRESULT FilterGraphManager::Run() {
  if (!reconnector_) reconnector_ = std::make_unique<StreamReconnector>(*player_);
  player_->Play();
  return S_OK;
}

VideoWindowWidget* FilterGraphManager::Window() {
  if (!windowMade_) {
    windowMade_ = true;
    window_ = player_->Window();
  }
  return window_;
}

void FilterGraphManager::KeepScreenAwake() {
  // Only a picture that moves on keeps the screen awake: neither sound alone nor the last
  // picture of a stream that has ended.
  if (window_ && window_->isVisible() && player_->PlaysOn()) {
    screenAwake_.Hold();
  } else {
    screenAwake_.Release();
  }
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
  if (flags != AMSTREAMSELECTENABLE_ENABLE) return E_NOTIMPL;
  player_->SelectSoundTrack(tracks[static_cast<size_t>(index)].id);
  return S_OK;
}
