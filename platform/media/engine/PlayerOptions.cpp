#include "platform/media/engine/PlayerOptions.h"

#include <array>

namespace {

constexpr std::array embedded{
    // Nothing of the user's, no scripts or extractors, no controls or key bindings.
    PlayerOption{"config", "no"},
    PlayerOption{"load-scripts", "no"},
    PlayerOption{"ytdl", "no"},
    PlayerOption{"osc", "no"},
    PlayerOption{"load-stats-overlay", "no"},
    PlayerOption{"load-osd-console", "no"},
    PlayerOption{"load-auto-profiles", "no"},
    PlayerOption{"input-default-bindings", "no"},
    PlayerOption{"input-builtin-bindings", "no"},
    PlayerOption{"input-vo-keyboard", "no"},
    PlayerOption{"osd-level", "0"},
    PlayerOption{"terminal", "no"},
    PlayerOption{"msg-level", "all=no"},
    PlayerOption{"sub-auto", "no"},
    PlayerOption{"audio-file-auto", "no"},
    PlayerOption{"audio-display", "no"},
    // Pictures only through the render API, decoded in hardware where that is safe.
    PlayerOption{"vo", "libmpv"},
    PlayerOption{"hwdec", "auto-safe"},
    PlayerOption{"video-timing-offset", "0"},
    // Of several sound tracks the Russian one plays; without one, the stream's own default.
    PlayerOption{"alang", "ru,rus"},
    // Without a sound device a stream still plays, silently.
    PlayerOption{"audio-fallback-to-null", "yes"},
    // The last picture stays when a stream ends; a stopped player waits for the next one.
    PlayerOption{"keep-open", "yes"},
    PlayerOption{"idle", "yes"},
    PlayerOption{"pause", "yes"},
    // A playlist from the network may name only network streams.
    PlayerOption{"load-unsafe-playlists", "no"},
    // A silent server gives up well within the open deadline, and a stream whose data stops
    // for this long has broken off.
    PlayerOption{"network-timeout", "5"},
    // Named, so that the connections efir opens itself send the same.
    PlayerOption{"user-agent", kEngineUserAgent},
    // Servers' certificates are checked, as efir's own connections check them (TlsPolicy.h).
    PlayerOption{"tls-verify", "yes"},
};

constexpr std::array efir{
    // A live stream's streams are taken as found after 0.1 s of it, not after seconds.
    PlayerOption{"demuxer-lavf-analyzeduration", "0.1"},
    // The start never waits for the cache to fill.
    PlayerOption{"cache-pause", "no"},
    // The player does not decode a frame ahead of the one it shows.
    PlayerOption{"video-latency-hacks", "yes"},
    // The next channel opens only once the last one's demuxer has closed: it is cancelled at
    // once instead of being given 0.1 s to end by itself (an HLS demuxer idles between reloads).
    PlayerOption{"demuxer-termination-timeout", "0"},
    // What has played stays in memory to go back to (256 MB in all): the cache reads on
    // while the stream is paused, and a step back lands in what it holds, without a new
    // connection.
    PlayerOption{"cache", "yes"},
    PlayerOption{"demuxer-max-bytes", "128MiB"},
    PlayerOption{"demuxer-max-back-bytes", "128MiB"},
};

constexpr std::array lowLatency{PlayerOption{"profile", "low-latency"}};

}  // namespace

std::span<const PlayerOption> EmbeddedPlayerOptions() { return embedded; }

std::span<const PlayerOption> ProfileOptions(PlayerProfile profile) {
  switch (profile) {
    case PlayerProfile::Efir:
      return efir;
    case PlayerProfile::LowLatency:
      return lowLatency;
    case PlayerProfile::Stock:
      break;
  }
  return {};
}

PlayerOption StreamProbeOption(bool networkAddress) {
  return {"demuxer-lavf-probe-info", networkAddress ? "nostreams" : "auto"};
}
