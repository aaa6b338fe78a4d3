#include <gtest/gtest.h>

#include "platform/media/GlFrameRenderer.h"
#include "platform/media/Player.h"

namespace {

TEST(PlayerRendererTest, DrawsWithOpenGLWhereTheDisplayHasIt) {
  const std::unique_ptr<Player> player = Player::Create(true);
  ASSERT_NE(player, nullptr);
  EXPECT_NE(dynamic_cast<GlFrameRenderer*>(player->Renderer()), nullptr);
}

}  // namespace
