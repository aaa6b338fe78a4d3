#pragma once

#include <span>

// One option of the player engine, as name and value.
struct PlayerOption {
  const char* name;
  const char* value;
};

// What every player is given: a quiet embedded player that plays what it is told and nothing
// else, draws only through the program's video window, and keeps the last picture at the end.
std::span<const PlayerOption> EmbeddedPlayerOptions();

// What makes a live stream show its first picture soon after it is opened.
std::span<const PlayerOption> FastStartOptions();

// How the source's streams are found out: network streams are taken as they announce
// themselves, files are looked into (which also gives them their true start time).
PlayerOption StreamProbeOption(bool networkAddress);
