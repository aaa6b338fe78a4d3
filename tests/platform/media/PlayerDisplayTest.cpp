#include <gtest/gtest.h>

#include <QFile>

#include "platform/media/GlFrameRenderer.h"
#include "platform/media/Player.h"

namespace {

bool EngineLibraryLoaded() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libmpv.so");
}

TEST(PlayerTest, TheEngineIsLoadedWithTheFirstPlayerNotWithTheProgram) {
  EXPECT_FALSE(EngineLibraryLoaded());
  const std::unique_ptr<Player> player = Player::Create(true);
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(EngineLibraryLoaded());
}

TEST(PlayerTest, DrawsWithOpenGLWhereTheDisplayHasIt) {
  const std::unique_ptr<Player> player = Player::Create(true);
  ASSERT_NE(player, nullptr);
  EXPECT_NE(dynamic_cast<GlFrameRenderer*>(player->Renderer()), nullptr);
}

}  // namespace
