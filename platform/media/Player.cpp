#include "platform/media/Player.h"

#include <mpv/client.h>

#include <QCoreApplication>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "platform/media/GuiThreadCallback.h"
#include "platform/media/PlayerOptions.h"
#include "platform/media/StreamHeaders.h"

namespace {

// How long the application's end waits for abandoned engines to shut down. A name lookup the
// system will not interrupt can outlast it; the process then ends without it.
constexpr auto kShutdownDeadline = std::chrono::seconds(5);

// What the engine's property changes are told apart by.
enum Observed : uint64_t { kEofReached = 1, kPlaybackTime, kSeekable };

void SetOptions(mpv_handle* handle, std::span<const PlayerOption> options) {
  for (const PlayerOption& option : options)
    mpv_set_option_string(handle, option.name, option.value);
}

using SteadyClock = std::chrono::steady_clock;

struct Shutdown {
  std::thread thread;
  std::future<void> ended;
};

// Shutdowns of abandoned engines, each on a thread of its own; the list is touched only on the
// GUI thread.
std::vector<Shutdown> shutdowns;

void JoinShutdownsEndedBy(SteadyClock::time_point deadline) {
  std::erase_if(shutdowns, [deadline](Shutdown& shutdown) {
    if (shutdown.ended.wait_until(deadline) != std::future_status::ready) return false;
    shutdown.thread.join();
    return true;
  });
}

void AwaitShutdowns() {
  JoinShutdownsEndedBy(SteadyClock::now() + kShutdownDeadline);
  // An engine still inside its call is left there; its thread touches nothing of ours.
  for (Shutdown& shutdown : shutdowns) shutdown.thread.detach();
  shutdowns.clear();
}

void ShutDownAway(mpv_handle* handle) {
  JoinShutdownsEndedBy(SteadyClock::now());
  static const bool awaitedAtExit = [] {
    qAddPostRoutine(AwaitShutdowns);
    return true;
  }();
  (void)awaitedAtExit;
  std::promise<void> ending;
  std::future<void> ended = ending.get_future();
  std::thread thread([handle, ending = std::move(ending)]() mutable {
    mpv_terminate_destroy(handle);
    ending.set_value();
  });
  shutdowns.push_back({std::move(thread), std::move(ended)});
}

// Whether the engine goes on to a further entry of the address's playlist after this end.
bool MoreEntriesFollow(mpv_handle* handle, const mpv_event_end_file& end) {
  if (end.reason == MPV_END_FILE_REASON_REDIRECT) return true;
  int64_t count = 0;
  if (mpv_get_property(handle, "playlist-count", MPV_FORMAT_INT64, &count) < 0 || count < 1)
    return false;
  int64_t lastId = 0;
  const QByteArray last = "playlist/" + QByteArray::number(count - 1) + "/id";
  if (mpv_get_property(handle, last.constData(), MPV_FORMAT_INT64, &lastId) < 0) return false;
  return lastId != end.playlist_entry_id;
}

}  // namespace

std::unique_ptr<Player> Player::Create(PlayerProfile profile) {
  mpv_handle* handle = mpv_create();
  if (!handle) return nullptr;
  SetOptions(handle, EmbeddedPlayerOptions());
  SetOptions(handle, ProfileOptions(profile));
  if (mpv_initialize(handle) < 0) {
    mpv_terminate_destroy(handle);
    return nullptr;
  }
  return std::unique_ptr<Player>(new Player(handle, profile));
}

Player::Player(mpv_handle* handle, PlayerProfile profile)
    : handle_(handle),
      profile_(profile),
      engineUserAgent_(EngineUserAgent(handle)),
      renderer_(FrameRenderer::Create(handle)) {
  mpv_observe_property(handle_, kEofReached, "eof-reached", MPV_FORMAT_FLAG);
  mpv_observe_property(handle_, kPlaybackTime, "playback-time", MPV_FORMAT_DOUBLE);
  mpv_observe_property(handle_, kSeekable, "seekable", MPV_FORMAT_FLAG);
  mpv_set_wakeup_callback(handle_, CallOnGuiThread<Player, &Player::DrainEvents>, this);
}

Player::~Player() {
  delete window_.data();
  renderer_.reset();  // the render context must go before the engine
  if (!handle_) return;
  mpv_set_wakeup_callback(handle_, nullptr, nullptr);
  mpv_terminate_destroy(handle_);
}

void Player::Abandon(std::unique_ptr<Player> player) {
  delete player->window_.data();
  player->renderer_.reset();
  mpv_handle* handle = std::exchange(player->handle_, nullptr);
  mpv_set_wakeup_callback(handle, nullptr, nullptr);
  ShutDownAway(handle);
}

VideoWindowWidget* Player::Window() {
  if (!window_) window_ = new VideoWindowWidget(renderer_.get());
  return window_;
}

void Player::Command(std::initializer_list<const char*> arguments) {
  std::vector<const char*> argv(arguments);
  argv.push_back(nullptr);
  mpv_command_async(handle_, 0, argv.data());
}

void Player::SetPaused(bool paused) {
  int flag = paused ? 1 : 0;
  mpv_set_property_async(handle_, 0, "pause", MPV_FORMAT_FLAG, &flag);
}

void Player::Open(const QByteArray& typed) {
  if (renderer_) renderer_->ForgetPicture();
  SetPaused(true);
  const StreamAddress stream = SplitStreamAddress(typed);
  const QByteArray& address = stream.location;
  SetHeaderFields(handle_, stream, engineUserAgent_);
  address_ = address;
  network_ = address.contains("://") && !address.startsWith("file://");
  if (profile_ == PlayerProfile::Efir) {
    const PlayerOption probe = StreamProbeOption(network_);
    const char* value = probe.value;
    mpv_set_property_async(handle_, 0, probe.name, MPV_FORMAT_STRING, &value);
  }
  state_ = OpenState::Opening;
  awaitingStart_ = true;
  ended_ = false;
  // The address is one argument of its own, never parsed as part of a command.
  Command({"loadfile", address.constData(), "replace"});
}

void Player::Reopen() {
  // A stream kept open at its end is paused there.
  Play();
  awaitingStart_ = true;
  ended_ = false;
  Command({"loadfile", address_.constData(), "replace"});
}

void Player::Play() { SetPaused(false); }

void Player::Stop() {
  Command({"stop"});
  state_ = OpenState::Idle;
  awaitingStart_ = false;
}

void Player::GiveUp() {
  Command({"stop"});
  state_ = OpenState::GivenUp;
}

std::optional<double> Player::NumberProperty(const char* name) const {
  double value = 0;
  if (mpv_get_property(handle_, name, MPV_FORMAT_DOUBLE, &value) >= 0) return value;
  int flag = 0;
  if (mpv_get_property(handle_, name, MPV_FORMAT_FLAG, &flag) >= 0) return flag;
  return std::nullopt;
}

void Player::PropertyChanged(uint64_t observed, const mpv_event_property& property) {
  // The engine tells of a change only, so the last value it gave is the open stream's; between
  // streams it has none.
  if (observed == kSeekable) {
    if (property.format == MPV_FORMAT_FLAG)
      seekable_ = *static_cast<const int*>(property.data) != 0;
    return;
  }
  if (property.format == MPV_FORMAT_NONE || awaitingStart_ || !PlaysOn()) return;
  switch (observed) {
    case kEofReached:
      // Kept open at its end, a stream stops there with its last picture, paused.
      if (*static_cast<const int*>(property.data) != 0) StreamEnded();
      break;
    case kPlaybackTime:
      emit advanced();
      break;
    default:
      break;
  }
}

void Player::StreamEnded() {
  if (!PlaysOn()) return;
  ended_ = true;
  emit ended();
}

void Player::DrainEvents() {
  while (handle_) {
    const mpv_event* event = mpv_wait_event(handle_, 0);
    if (event->event_id == MPV_EVENT_NONE) return;
    switch (event->event_id) {
      case MPV_EVENT_START_FILE:
        awaitingStart_ = false;
        break;
      case MPV_EVENT_FILE_LOADED:
        if (!awaitingStart_ && state_ == OpenState::Opening) state_ = OpenState::Open;
        break;
      case MPV_EVENT_END_FILE:
        // The end of an earlier stream comes before the start of the one being opened. A
        // playlist ends as its entries take its place, and an entry that fails makes way for
        // the next one.
        if (awaitingStart_ ||
            MoreEntriesFollow(handle_, *static_cast<mpv_event_end_file*>(event->data)))
          break;
        if (state_ == OpenState::Opening) state_ = OpenState::Failed;
        StreamEnded();
        break;
      case MPV_EVENT_PROPERTY_CHANGE:
        PropertyChanged(event->reply_userdata,
                        *static_cast<const mpv_event_property*>(event->data));
        break;
      default:
        break;
    }
  }
}
