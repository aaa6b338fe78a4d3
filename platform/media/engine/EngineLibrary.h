#pragma once

#include <QObject>
#include <thread>

class QWidget;

// EngineLibrary.cpp also defines the engine's own C functions that the media layer calls
// (mpv_create, mpv_command_async, mpv_render_context_render and the others declared in
// <mpv/client.h> and <mpv/render.h>): each forwards to the library, loaded on first use. So the
// program is not linked with the engine, and nothing else in it may define those names.

// Loads the player engine's library on a thread of its own once `window` has painted, while
// the user looks at it, so that the first channel starts as fast as the next. Loading it
// earlier would hold back the first paint. The destructor waits for the load to end.
class EngineLibraryPreload : public QObject {
 public:
  explicit EngineLibraryPreload(QWidget* window);
  ~EngineLibraryPreload() override;
  EngineLibraryPreload(const EngineLibraryPreload&) = delete;
  EngineLibraryPreload& operator=(const EngineLibraryPreload&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Start();

  std::thread thread_;
};
