#pragma once

// Starting a player engine and its renderer takes a while, so a stopped player is kept for the
// next graph.

#include <memory>

#include "platform/media/engine/Player.h"

// A stopped player with the given settings, kept or new; null when none can be started.
std::unique_ptr<Player> TakePlayer(const PlayerSettings& settings);

// Stops the player's stream at once and keeps the player for the next TakePlayer.
void ReturnPlayer(std::unique_ptr<Player> player);
