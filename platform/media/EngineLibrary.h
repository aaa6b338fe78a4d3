#pragma once

#include <QObject>
#include <thread>

class QWidget;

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
