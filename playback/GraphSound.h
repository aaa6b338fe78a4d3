#pragma once

// The playing graph's sound: its volume as the user set it, and its sound tracks. Nothing
// happens while no graph plays.

#include <optional>
#include <string>

// Gives the graph the volume of SoundVolume, or silence while SoundOff.
void SetGraphVolume();

// A sound track as the user is told of it: its number among the stream's tracks (from 1), their
// count, and its language code and title as the stream gives them (either may be empty).
struct SoundTrackShown {
  int number;
  int count;
  std::u16string language;
  std::u16string title;
};

// Plays the stream's next sound track, after the last the first; with one track, it stays.
// Nothing when the stream has none.
std::optional<SoundTrackShown> NextSoundTrack();
