#pragma once

// The program's one window: the video area, the channel list, the two command buttons, and
// every handler and method of the program. The handlers are defined beside the behaviour
// they implement: start-up and shutdown in app/, the channel file and the commands in
// channels/, playback in playback/. The controls' classes come with the window, so that those
// handlers reach a control through the window alone.

#include <memory>

#include "channels/list/ValueListEditor.h"
#include "platform/forms/Button.h"
#include "platform/forms/Form.h"
#include "platform/forms/Panel.h"

class FullScreenView;

// Posted to the window by the playing graph when it has events to tell.
constexpr int WM_GRAPHNOTIFY = WM_APP + 1;

class TForm1 : public TForm {
  Q_OBJECT

 public:
  // Creates the controls from the window's layout and wires their events. FormCreate runs
  // afterwards, through DoCreate, once the object is complete.
  TForm1();
  ~TForm1() override;

  // The controls, in creation and tab order; the window owns them as their Qt parent.
  TPanel* Panel1 = nullptr;
  TValueListEditor* ValueListEditor1 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void Panel1Resize(TObject* Sender);
  void Panel1DblClick(TObject* Sender);
  void ValueListEditor1DblClick(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Button2Click(TObject* Sender);

  void CreateGraph();
  void WMGraphNotify();
  void LoadIniFiles();
  void SaveIniFiles();

  // The video area full screen, whether shown or not.
  FullScreenView& FullScreen() { return *fullScreen_; }

 private:
  void CreateControls();
  void WireEvents();
  void WatchPlayingChannel();

  // Watching the video area full screen. It watches the controls' events, so it goes before
  // they do, while the window is still whole.
  std::unique_ptr<FullScreenView> fullScreen_;

  bool comUninitialized_ = false;
  bool saveTried_ = false;
  bool closed_ = false;
};

// The main window, created once at start-up.
extern TForm1* Form1;
