#include "platform/media/engine/Player.h"

#include <mpv/client.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

#include "platform/media/engine/FeedSource.h"
#include "platform/media/engine/PlayerOptions.h"
#include "platform/media/engine/StreamHeaders.h"
#include "platform/media/video/FrameRendererFactory.h"
#include "platform/media/video/GuiThreadCallback.h"
#include "platform/streams/AddressParts.h"

namespace {

// How long the application's end waits for abandoned engines to shut down. A name lookup the
// system will not interrupt can outlast it; the process then ends without it.
constexpr auto kShutdownDeadline = std::chrono::seconds(5);

// What the engine's property changes are told apart by.
enum Observed : uint64_t { kEofReached = 1, kPlaybackTime, kSeekable };
// What its replies to our reads are told apart by.
enum Read : uint64_t { kPlaylistAtEnd = 1, kNumber };

// How long a probe waits for the engine's answer.
constexpr int kNumberReplyMs = 2000;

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

// The id of the last entry of the engine's playlist, given as a node; nullopt for none.
std::optional<int64_t> LastEntryId(const mpv_node& playlist) {
  if (playlist.format != MPV_FORMAT_NODE_ARRAY || playlist.u.list->num < 1) return std::nullopt;
  const mpv_node& last = playlist.u.list->values[playlist.u.list->num - 1];
  if (last.format != MPV_FORMAT_NODE_MAP) return std::nullopt;
  const mpv_node_list& fields = *last.u.list;
  for (int i = 0; i < fields.num; ++i) {
    if (std::strcmp(fields.keys[i], "id") == 0 && fields.values[i].format == MPV_FORMAT_INT64)
      return fields.values[i].u.int64;
  }
  return std::nullopt;
}

}  // namespace

std::unique_ptr<Player> Player::Create(const PlayerSettings& settings) {
  mpv_handle* handle = mpv_create();
  if (!handle) return nullptr;
  SetOptions(handle, EmbeddedPlayerOptions());
  SetOptions(handle, ProfileOptions(settings.profile));
  if (mpv_initialize(handle) < 0) {
    mpv_terminate_destroy(handle);
    return nullptr;
  }
  return std::unique_ptr<Player>(new Player(handle, settings));
}

Player::Player(mpv_handle* handle, const PlayerSettings& settings)
    : handle_(handle),
      settings_(settings),
      engineUserAgent_(EngineUserAgent(handle)),
      renderer_(MakeFrameRenderer(handle, settings.drawing)) {
  mpv_observe_property(handle_, kEofReached, "eof-reached", MPV_FORMAT_FLAG);
  mpv_observe_property(handle_, kPlaybackTime, "playback-time", MPV_FORMAT_DOUBLE);
  mpv_observe_property(handle_, kSeekable, "seekable", MPV_FORMAT_FLAG);
  mpv_set_wakeup_callback(handle_, CallOnGuiThread<Player, &Player::DrainEvents>, this);
  AddFeedProtocol(handle_);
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

void Player::Open(const QByteArray& typed, const QByteArray& engineSource) {
  if (renderer_) renderer_->ForgetPicture();
  SetPaused(true);
  const StreamAddress stream = SplitStreamAddress(typed);
  const QByteArray& address = stream.location;
  SetHeaderFields(handle_, stream, engineUserAgent_);
  address_ = address;
  network_ = IsNetworkAddress(QString::fromUtf8(address));
  if (settings_.profile == PlayerProfile::Efir) {
    const PlayerOption probe = StreamProbeOption(network_);
    const char* value = probe.value;
    mpv_set_property_async(handle_, 0, probe.name, MPV_FORMAT_STRING, &value);
  }
  state_ = OpenState::Opening;
  awaitingStart_ = true;
  ended_ = false;
  ++opens_;
  // The address is one argument of its own, never parsed as part of a command.
  Command({"loadfile", (engineSource.isEmpty() ? address : engineSource).constData(), "replace"});
}

void Player::Reopen() {
  // A stream kept open at its end is paused there.
  Play();
  awaitingStart_ = true;
  ended_ = false;
  ++opens_;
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

std::optional<double> Player::NumberProperty(const char* name) {
  // Read without waiting for the engine's core, which may itself be waiting for this thread:
  // the events and frames go on being handled meanwhile.
  for (const mpv_format format : {MPV_FORMAT_DOUBLE, MPV_FORMAT_FLAG}) {
    QEventLoop replied;
    number_ = {&replied, std::nullopt};
    mpv_get_property_async(handle_, kNumber, name, format);
    QTimer::singleShot(kNumberReplyMs, &replied, &QEventLoop::quit);
    replied.exec();
    const std::optional<double> value = number_.value;
    number_ = {};
    if (value) return value;
  }
  return std::nullopt;
}

void Player::Replied(uint64_t read, int error, const mpv_event_property& property) {
  if (read == kNumber && number_.loop) {
    if (error >= 0 && property.format == MPV_FORMAT_DOUBLE)
      number_.value = *static_cast<const double*>(property.data);
    else if (error >= 0 && property.format == MPV_FORMAT_FLAG)
      number_.value = *static_cast<const int*>(property.data);
    number_.loop->quit();
  } else if (read == kPlaylistAtEnd && endedAtOpen_ == opens_) {
    const std::optional<int64_t> last =
        error >= 0 && property.format == MPV_FORMAT_NODE
            ? LastEntryId(*static_cast<const mpv_node*>(property.data))
            : std::nullopt;
    // An entry that fails makes way for the next one.
    if (last && *last != endedEntry_) return;
    if (state_ == OpenState::Opening) state_ = OpenState::Failed;
    StreamEnded();
  }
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
      case MPV_EVENT_END_FILE: {
        const auto& end = *static_cast<mpv_event_end_file*>(event->data);
        // The end of an earlier stream comes before the start of the one being opened, and a
        // playlist ends as its entries take its place.
        if (awaitingStart_ || end.reason == MPV_END_FILE_REASON_REDIRECT) break;
        // Whether a further entry follows, the playlist tells.
        endedEntry_ = end.playlist_entry_id;
        endedAtOpen_ = opens_;
        mpv_get_property_async(handle_, kPlaylistAtEnd, "playlist", MPV_FORMAT_NODE);
        break;
      }
      case MPV_EVENT_GET_PROPERTY_REPLY:
        Replied(event->reply_userdata, event->error,
                *static_cast<const mpv_event_property*>(event->data));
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
