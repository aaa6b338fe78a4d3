#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QTest>
#include <QWidget>

#include "platform/media/EngineLibrary.h"
#include "platform/media/GlFrameRenderer.h"
#include "platform/media/Player.h"

namespace {

bool EngineLibraryLoaded() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libmpv.so");
}

TEST(PlayerTest, TheEngineIsLoadedWithTheFirstPlayerNotWithTheProgram) {
  EXPECT_FALSE(EngineLibraryLoaded());
  const std::unique_ptr<Player> player = Player::Create(PlayerProfile::Efir);
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(EngineLibraryLoaded());
}

TEST(PlayerTest, ThePreloadLoadsTheEngineOnlyOnceTheWindowHasPainted) {
  QWidget window;
  const EngineLibraryPreload preload(&window);
  QTest::qWait(100);
  EXPECT_FALSE(EngineLibraryLoaded());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QDeadlineTimer deadline(5000);
  while (!EngineLibraryLoaded() && !deadline.hasExpired()) QTest::qWait(10);
  EXPECT_TRUE(EngineLibraryLoaded());
}

TEST(PlayerTest, DrawsWithOpenGLWhereTheDisplayHasIt) {
  const std::unique_ptr<Player> player = Player::Create(PlayerProfile::Efir);
  ASSERT_NE(player, nullptr);
  EXPECT_NE(dynamic_cast<GlFrameRenderer*>(player->Renderer()), nullptr);
}

}  // namespace
