#include "platform/media/engine/Player.h"

#include <mpv/client.h>

#include <QEventLoop>
#include <QTimer>
#include <cstring>
#include <vector>

#include "platform/media/engine/DecoderThreads.h"
#include "platform/media/engine/EngineNode.h"
#include "platform/media/engine/EngineShutdown.h"
#include "platform/media/engine/FedStreamCache.h"
#include "platform/media/engine/FeedSource.h"
#include "platform/media/engine/PlayerOptions.h"
#include "platform/media/engine/StreamHeaders.h"
#include "platform/media/video/FrameRendererFactory.h"
#include "platform/media/video/GuiThreadCallback.h"
#include "platform/net/TlsPolicy.h"
#include "platform/streams/AddressParts.h"

namespace {

// What the engine's property changes are told apart by.
enum Observed : uint64_t {
  kEofReached = 1,
  kPlaybackTime,
  kSeekable,
  kTracks,
  kFields,
  kCacheDuration,
  kCacheEnd,
  kStartTime
};
// What its replies to our reads are told apart by.
enum Read : uint64_t { kPlaylistAtEnd = 1, kNumber, kTracksForDecoder };

// How long a probe waits for the engine's answer.
constexpr int kNumberReplyMs = 2000;

void SetOptions(mpv_handle* handle, std::span<const PlayerOption> options) {
  for (const PlayerOption& option : options)
    mpv_set_option_string(handle, option.name, option.value);
}

// The engine drops every second field of a deinterlaced picture while it keeps no frame ahead.
constexpr const char* kLatencyHacks = "video-latency-hacks";

// The value the player's profile starts an option with; the engine's default, "no", otherwise.
const char* ProfileValue(PlayerProfile profile, const char* name) {
  for (const PlayerOption& option : ProfileOptions(profile)) {
    if (std::strcmp(option.name, name) == 0) return option.value;
  }
  return "no";
}

void SetText(mpv_handle* handle, const char* name, const char* value) {
  mpv_set_property_async(handle, 0, name, MPV_FORMAT_STRING, &value);
}

// The id of the last entry of the engine's playlist, given as a node; nullopt for none.
std::optional<int64_t> LastEntryId(const mpv_node& playlist) {
  if (playlist.format != MPV_FORMAT_NODE_ARRAY || playlist.u.list->num < 1) return std::nullopt;
  const mpv_node* id = NodeField(playlist.u.list->values[playlist.u.list->num - 1], "id");
  if (!id || id->format != MPV_FORMAT_INT64) return std::nullopt;
  return id->u.int64;
}

// The sound tracks of the engine's track list.
std::vector<Player::SoundTrack> SoundTracksOf(const mpv_node& list) {
  std::vector<Player::SoundTrack> tracks;
  if (list.format != MPV_FORMAT_NODE_ARRAY) return tracks;
  for (int i = 0; i < list.u.list->num; ++i) {
    const mpv_node& track = list.u.list->values[i];
    const mpv_node* id = NodeField(track, "id");
    const mpv_node* selected = NodeField(track, "selected");
    if (NodeText(track, "type") != "audio" || !id || id->format != MPV_FORMAT_INT64) continue;
    tracks.push_back({id->u.int64, NodeText(track, "lang"), NodeText(track, "title"),
                      selected && selected->format == MPV_FORMAT_FLAG && selected->u.flag != 0});
  }
  return tracks;
}

}  // namespace

std::unique_ptr<Player> Player::Create(const PlayerSettings& settings) {
  mpv_handle* handle = mpv_create();
  if (!handle) return nullptr;
  SetOptions(handle, EmbeddedPlayerOptions());
  SetOptions(handle, ProfileOptions(settings.profile));
  if (const QByteArray trusted = TrustedCertificatesFile(); !trusted.isEmpty())
    mpv_set_option_string(handle, "tls-ca-file", trusted.constData());
  if (mpv_initialize(handle) < 0) {
    mpv_terminate_destroy(handle);
    return nullptr;
  }
  return std::unique_ptr<Player>(new Player(handle, settings));
}

Player::Player(mpv_handle* handle, const PlayerSettings& settings)
    : handle_(handle),
      settings_(settings),
      renderer_(MakeFrameRenderer(handle, settings.drawing)),
      timeShift_(handle,
                 [this](const QByteArray& source, bool paused, bool live) {
                   ReadFrom(source, paused ? Start::Paused : Start::Playing, live);
                 }),
      recording_(handle) {
  mpv_observe_property(handle_, kEofReached, "eof-reached", MPV_FORMAT_FLAG);
  mpv_observe_property(handle_, kPlaybackTime, "playback-time", MPV_FORMAT_DOUBLE);
  mpv_observe_property(handle_, kSeekable, "seekable", MPV_FORMAT_FLAG);
  mpv_observe_property(handle_, kTracks, "track-list", MPV_FORMAT_NODE);
  mpv_observe_property(handle_, kCacheDuration, "demuxer-cache-duration", MPV_FORMAT_DOUBLE);
  mpv_observe_property(handle_, kCacheEnd, "demuxer-cache-time", MPV_FORMAT_DOUBLE);
  mpv_observe_property(handle_, kStartTime, "demuxer-start-time", MPV_FORMAT_DOUBLE);
  // A recording that cannot be written is told only in the engine's log.
  mpv_request_log_messages(handle_, "error");
  // Between a stream's opening and its decoder's start.
  if (settings.profile == PlayerProfile::Efir) mpv_hook_add(handle_, 0, "on_preloaded", 0);
  mpv_set_wakeup_callback(handle_, CallOnGuiThread<Player, &Player::DrainEvents>, this);
  AddFeedProtocol(handle_);
}

Player::~Player() {
  delete window_.data();
  renderer_.reset();  // the render context must go before the engine
  if (!handle_) return;
  mpv_set_wakeup_callback(handle_, nullptr, nullptr);
  if (decoderChosen_.joinable()) decoderChosen_.join();
  mpv_terminate_destroy(handle_);
  recording_.EngineGone();
}

void Player::Abandon(std::unique_ptr<Player> player) {
  delete player->window_.data();
  mpv_handle* handle = std::exchange(player->handle_, nullptr);
  mpv_set_wakeup_callback(handle, nullptr, nullptr);
  ShutDownAway(handle, std::move(player->renderer_), std::move(player->decoderChosen_));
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

void Player::SetPaused(bool paused) { SetFlag("pause", paused); }

void Player::SetFlag(const char* name, bool value) {
  int flag = value ? 1 : 0;
  mpv_set_property_async(handle_, 0, name, MPV_FORMAT_FLAG, &flag);
}

void Player::Open(const QByteArray& typed, const QByteArray& engineSource) {
  if (renderer_) renderer_->ForgetPicture();
  const StreamAddress stream = SplitStreamAddress(typed);
  const QByteArray& address = stream.location;
  address_ = address;
  network_ = IsNetworkAddress(QString::fromUtf8(address));
  streamOptions_ = HeaderFieldOptions(stream);
  if (settings_.profile == PlayerProfile::Efir) {
    const PlayerOption probe = StreamProbeOption(network_);
    streamOptions_.append(FileOption{probe.name, probe.value});
  }
  state_ = OpenState::Opening;
  // A feed of ours, if any, serves the first open; a reopen goes to the address itself.
  Load(Start::Paused, engineSource.isEmpty() ? address_ : engineSource);
}

void Player::Reopen() {
  // Kept open at its end, the stream stood paused there; it plays again at once.
  Load(Start::Playing, address_);
}

void Player::Load(Start start, const QByteArray& source) {
  StartBuffer();
  timeShift_.StreamStarts();
  LoadFile(start, source);
}

void Player::ReadFrom(const QByteArray& source, Start start, bool live) {
  // The picture shown stays until the first from there, and the time shift goes on as it was.
  if (live) StartBuffer();
  LoadFile(start, source);
}

void Player::LoadFile(Start start, const QByteArray& source) {
  awaitingStart_ = true;
  ended_ = false;
  ++opens_;
  // The stream's options go with its loadfile, so that none of them can reach the engine
  // before the stream before it has ended, or after this one has started.
  FileOptions options = streamOptions_;
  // A source of ours is held by efir too: the engine's own cache for it is set apart.
  if (settings_.profile == PlayerProfile::Efir && source != address_)
    options.append(FedStreamCacheOptions());
  options.append(FileOption{"pause", start == Start::Paused ? "yes" : "no"});
  const QByteArray list = FileOptionList(options);
  // The address is one argument of its own, never parsed as part of a command.
  Command({"loadfile", source.constData(), "replace", list.constData()});
}

void Player::Play() { SetPaused(false); }

void Player::StartBuffer() {
  buffer_ = BufferBuilder(LiveBufferPlan);
  if (slowed_) SetSpeed(1.0);
  // The start never waits for the cache.
  if (waitsForCache_) SetFlag("cache-pause", waitsForCache_ = false);
}

void Player::BuildBuffer(std::optional<double> speed) {
  if (!speed) return;
  SetSpeed(*speed);
  // Once built, a cache that runs dry all the same pauses the stream until it holds a second
  // again, rather than play on into it: the picture would stop as long and the sound break.
  if (!buffer_.Building() && !waitsForCache_) SetFlag("cache-pause", waitsForCache_ = true);
}

void Player::SetSpeed(double speed) {
  slowed_ = speed != 1.0;
  mpv_set_property_async(handle_, 0, "speed", MPV_FORMAT_DOUBLE, &speed);
}

void Player::ChooseDecoder(uint64_t hook) {
  decoderHook_ = hook;
  mpv_get_property_async(handle_, kTracksForDecoder, "track-list", MPV_FORMAT_NODE);
}

void Player::ContinueWithDecoder(const mpv_node* trackList) {
  static const mpv_node none{};
  const DecoderOptions options = DecoderOptionsFor(trackList ? *trackList : none);
  if (decoderChosen_.joinable()) decoderChosen_.join();  // it ended with the last stream's hook
  decoderChosen_ = std::thread([handle = handle_, options, hook = decoderHook_] {
    for (const PlayerOption& option : options)
      mpv_set_option_string(handle, option.name, option.value);
    mpv_hook_continue(handle, hook);
  });
}

void Player::Stop() {
  // Its stream's last picture is none of the next one's: drawn again before the next open
  // (which may wait for a look at its address), it would be told as that stream's first.
  if (renderer_) renderer_->ForgetPicture();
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

void Player::SetVolume(double percent) {
  volume_ = percent;
  mpv_set_property_async(handle_, 0, "volume", MPV_FORMAT_DOUBLE, &percent);
}

void Player::SelectSoundTrack(int64_t id) {
  for (SoundTrack& track : soundTracks_) track.selected = track.id == id;
  mpv_set_property_async(handle_, 0, "aid", MPV_FORMAT_INT64, &id);
}

void Player::TracksChanged(const mpv_event_property& property) {
  soundTracks_ = property.format == MPV_FORMAT_NODE
                     ? SoundTracksOf(*static_cast<const mpv_node*>(property.data))
                     : std::vector<SoundTrack>();
}

void Player::FieldsChanged(const mpv_event_property& property) {
  // A stream whose pictures are made of two fields goes through the engine's deinterlacer (the
  // hardware decoder's own where it decodes) at field rate, to its end; the pictures it puts out
  // are no longer told interlaced. Progressive streams are left as they are.
  if (deinterlacing_ || property.format != MPV_FORMAT_FLAG ||
      *static_cast<const int*>(property.data) == 0)
    return;
  deinterlacing_ = true;
  SetText(handle_, kLatencyHacks, "no");
  SetFlag("deinterlace", true);
}

void Player::WatchFields() {
  if (deinterlacing_) {
    deinterlacing_ = false;
    SetFlag("deinterlace", false);
    SetText(handle_, kLatencyHacks, ProfileValue(settings_.profile, kLatencyHacks));
  }
  // Observed anew, the stream's first picture is told whatever the last one was.
  mpv_unobserve_property(handle_, kFields);
  mpv_observe_property(handle_, kFields, "video-frame-info/interlaced", MPV_FORMAT_FLAG);
}

void Player::Replied(uint64_t read, int error, const mpv_event_property& property) {
  if (read == kNumber && number_.loop) {
    if (error >= 0 && property.format == MPV_FORMAT_DOUBLE)
      number_.value = *static_cast<const double*>(property.data);
    else if (error >= 0 && property.format == MPV_FORMAT_FLAG)
      number_.value = *static_cast<const int*>(property.data);
    number_.loop->quit();
  } else if (read == CacheTimeShift::kCacheStateReply) {
    timeShift_.CacheStateReplied(error >= 0 && property.format == MPV_FORMAT_NODE
                                     ? static_cast<const mpv_node*>(property.data)
                                     : nullptr);
  } else if (read == kTracksForDecoder) {
    ContinueWithDecoder(error >= 0 && property.format == MPV_FORMAT_NODE
                            ? static_cast<const mpv_node*>(property.data)
                            : nullptr);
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
  if (observed == kTracks) return TracksChanged(property);
  if (observed == kFields) return FieldsChanged(property);
  if (observed == kCacheEnd) {
    return timeShift_.CacheEndChanged(
        property.format == MPV_FORMAT_DOUBLE
            ? std::optional<double>(*static_cast<const double*>(property.data))
            : std::nullopt);
  }
  if (observed == kStartTime && property.format == MPV_FORMAT_DOUBLE)
    return timeShift_.StartChanged(*static_cast<const double*>(property.data));
  if (observed == kPlaybackTime && property.format == MPV_FORMAT_DOUBLE)
    timeShift_.PositionChanged(*static_cast<const double*>(property.data));
  if (property.format == MPV_FORMAT_NONE || awaitingStart_ || !PlaysOn()) return;
  const bool buffered = settings_.profile == PlayerProfile::Efir && Live();
  switch (observed) {
    case kEofReached:
      // Kept open at its end, a stream stops there with its last picture, paused.
      if (*static_cast<const int*>(property.data) != 0) StreamEnded();
      break;
    case kPlaybackTime:
      if (buffered) BuildBuffer(buffer_.PictureShown());
      emit advanced();
      break;
    case kCacheDuration:
      if (buffered) BuildBuffer(buffer_.Held(*static_cast<const double*>(property.data)));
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
        timeShift_.FileStarts();
        WatchFields();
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
      case MPV_EVENT_HOOK:
        ChooseDecoder(static_cast<const mpv_event_hook*>(event->data)->id);
        break;
      case MPV_EVENT_GET_PROPERTY_REPLY:
        Replied(event->reply_userdata, event->error,
                *static_cast<const mpv_event_property*>(event->data));
        break;
      case MPV_EVENT_COMMAND_REPLY:
        recording_.Replied(event->reply_userdata, event->error);
        break;
      case MPV_EVENT_LOG_MESSAGE:
        recording_.Logged(*static_cast<const mpv_event_log_message*>(event->data));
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
