#include "platform/media/engine/PlayerPool.h"

#include <QCoreApplication>

namespace {

std::unique_ptr<Player> spare;

void DropSpare() { spare.reset(); }

}  // namespace

std::unique_ptr<Player> TakePlayer(const PlayerSettings& settings) {
  if (spare && spare->Settings() == settings) return std::move(spare);
  spare.reset();
  return Player::Create(settings);
}

void ReturnPlayer(std::unique_ptr<Player> player) {
  if (player->State() == Player::OpenState::GivenUp) {
    // It may be stuck in a call that cannot be interrupted, such as a name lookup.
    Player::Abandon(std::move(player));
    return;
  }
  player->Stop();
  static const bool dropAtExit = [] {
    // Its renderer needs the window system, which is gone after the application object.
    qAddPostRoutine(DropSpare);
    return true;
  }();
  (void)dropAtExit;
  spare = std::move(player);
}
