#pragma once

// The framework's window class: a top-level window whose create, show and close events call
// the program's handlers the way the design's framework does.

#include <QEvent>
#include <QWidget>
#include <functional>

#include "platform/forms/Handlers.h"

class QCloseEvent;
class QShowEvent;

enum class TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;

// The messages a program defines for itself start here; one is posted to a window as a QEvent
// of that type.
constexpr int WM_APP = QEvent::User;
using TMessageEvent = std::function<void(int message)>;

class TForm : public QWidget {
  Q_OBJECT

 public:
  explicit TForm(QWidget* parent = nullptr);

  // The caption as set; the window system shows its first kMaxCaptionLength characters.
  QString Caption() const;
  void SetCaption(const QString& caption);

  TNotifyEvent OnCreate;
  TNotifyEvent OnShow;
  TCloseEvent OnClose;
  // Runs from the event loop for each message of the program's own posted to the window.
  TMessageEvent OnAppMessage;

  // Runs OnCreate once the window object is complete; an error goes to the error box and
  // start-up goes on.
  void DoCreate();

 signals:
  // A close request closed the window: OnClose finished and let it close.
  void closed();

 protected:
  // OnShow runs just before the window becomes visible. OnClose runs when the user closes the
  // window; if it raises an exception the error box shows it and the window stays open.
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QString caption_;
};
