/*
 * Checks when the engine's shared library enters the process and which renderer a new player draws
 * with. The two loading tests look for the library in the process's own memory map and expect it
 * absent when they begin, so each needs a process where no player has been created yet. The
 * drawing test first asks the display's OpenGL what it runs on, then compares the player's choice
 * with that.
 */
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTest>
#include <QWidget>

#include "platform/media/FilterGraphClass.h"
#include "platform/media/GraphProbe.h"
#include "platform/media/engine/EngineLibrary.h"
#include "platform/media/engine/Player.h"
#include "platform/media/video/GlFrameRenderer.h"
#include "platform/media/video/SoftwareFrameRenderer.h"

namespace {

bool EngineLibraryLoaded() {
  // The kernel lists each mapped file here by path. The leading slash ties the match to the start
  // of a file name, and a version suffix after ".so" still matches.
  QFile maps(QStringLiteral("/proc/self/maps"));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libmpv.so");
}

TEST(PlayerTest, TheEngineIsLoadedWithTheFirstPlayerNotWithTheProgram) {
  EXPECT_FALSE(EngineLibraryLoaded());
  const std::unique_ptr<Player> player = Player::Create({});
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

// Whether the display's OpenGL is a rasteriser on the processor, as Mesa's are.
bool SoftwareOpenGL() {
  QOpenGLContext context;
  QOffscreenSurface surface;
  if (!context.create()) return false;
  surface.setFormat(context.format());
  surface.create();
  if (!context.makeCurrent(&surface)) return false;
  // glGetString needs the context current, so the name is copied into the byte array before
  // doneCurrent.
  const QByteArray renderer(
      reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER)));
  context.doneCurrent();
  return renderer.contains("llvmpipe") || renderer.contains("softpipe");
}

// On a software rasteriser OpenGL costs far more than the engine's own software renderer.
TEST(PlayerTest, DrawsWithOpenGLWhereTheDisplayHasItInHardware) {
  const struct {
    PictureDrawing drawing;
    bool openGL;
  } cases[] = {{PictureDrawing::Chosen, !SoftwareOpenGL()},
               {PictureDrawing::OpenGLOnScreen, true},
               {PictureDrawing::OpenGLThroughMemory, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.drawing));
    const std::unique_ptr<Player> player = Player::Create({.drawing = c.drawing});
    ASSERT_NE(player, nullptr);
    // Both casts are checked, so a missing renderer or one of a third kind fails too.
    EXPECT_EQ(dynamic_cast<GlFrameRenderer*>(player->Renderer()) != nullptr, c.openGL);
    EXPECT_EQ(dynamic_cast<SoftwareFrameRenderer*>(player->Renderer()) != nullptr, !c.openGL);
  }
}

}  // namespace
