#pragma once

#include <span>

// One option of the player engine, as name and value.
struct PlayerOption {
  const char* name;
  const char* value;
};

// The user agent every player sends where an address names none: the engine's own default,
// set so that efir's own connections send the same without asking the engine for it.
inline constexpr const char* kEngineUserAgent = "libmpv";

// What every player is given: a quiet embedded player that plays what it is told and nothing
// else, draws only through the program's video window, and keeps the last picture at the end.
std::span<const PlayerOption> EmbeddedPlayerOptions();

// Which options a player starts with beyond the embedded ones: efir's own, which show a live
// stream's first picture as soon as the stream allows, or, for comparison in benchmarks, the
// engine's stock defaults or its low-latency profile.
enum class PlayerProfile { Efir, Stock, LowLatency };

std::span<const PlayerOption> ProfileOptions(PlayerProfile profile);

// How the source's streams are found out: network streams are taken as they announce
// themselves, files are looked into (which also gives them their true start time).
PlayerOption StreamProbeOption(bool networkAddress);
