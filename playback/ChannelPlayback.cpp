// Choosing a channel and playing it in the video area.

#include <string>

#include "app/ConnectionFailed.h"
#include "app/CurrentChannel.h"
#include "app/TForm1.h"
#include "platform/forms/Panel.h"
#include "platform/media/ComInstance.h"
#include "playback/GraphSound.h"
#include "playback/PlaybackGraph.h"
#include "playback/PlayingRow.h"

void TForm1::ValueListEditor1DblClick(TObject* /*Sender*/) {
  CurrentChannelUrl = ValueListEditor1->Cells(1, ValueListEditor1->Row());
  CurrentChannelName = ValueListEditor1->Cells(0, ValueListEditor1->Row());
  ChannelChosenOnRow(ValueListEditor1->Row());
  Form1->SetCaption(CurrentChannelName);
  CreateGraph();
}

void TForm1::CreateGraph() {
  ReleasePlaybackGraph();
  if (CurrentChannelUrl.isEmpty()) return;

  CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                   GraphBuilder.Receive());
  if (!GraphBuilder) {
    SayConnectionFailed();
    return;
  }
  // The address goes to the player as it is: a round trip through a narrow code page would
  // turn every letter outside it, Cyrillic ones included, into "?".
  const std::u16string address = CurrentChannelUrl.toStdU16String();
  const HRESULT rendered = GraphBuilder->RenderFile(address.c_str(), nullptr);
  // Given up for another channel the viewer asked for meanwhile, or cut short by a close that
  // ends the program: nothing failed, and there is nothing to say.
  if (rendered == E_ABORT) return;
  if (FAILED(rendered)) {
    SayConnectionFailed();
    return;
  }

  GraphBuilder->QueryInterface(IID_IMediaControl, MediaControl.Receive());
  GraphBuilder->QueryInterface(IID_IVideoWindow, VideoWindow.Receive());
  if (!MediaControl || !VideoWindow) {
    // A graph that cannot be run or shown is a connection that failed.
    MediaControl = nullptr;
    VideoWindow = nullptr;
    SayConnectionFailed();
    return;
  }
  QWidget* const panel = Panel1->Handle();
  VideoWindow->put_Owner(panel);
  VideoWindow->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS);
  VideoWindow->put_MessageDrain(panel);
  const QRect client = Panel1->ClientRect();
  VideoWindow->SetWindowPosition(0, 0, client.width(), client.height());
  // The volume the user chose from the first sound on.
  SetGraphVolume();
  WatchPlayingChannel();
  MediaControl->Run();
}

void TForm1::WatchPlayingChannel() {
  // A live channel that breaks off comes back by itself, and the screen saver waits while the
  // picture moves on: the graph tells when, through the window's WM_GRAPHNOTIFY.
  ChannelCare = std::make_unique<PlayingChannel>();
  ComPtr<IMediaEventEx> events;
  GraphBuilder->QueryInterface(IID_IMediaEventEx, events.Receive());
  if (events) events->SetNotifyWindow(this, WM_GRAPHNOTIFY, 0);
}

void TForm1::WMGraphNotify() {
  ComPtr<IMediaEventEx> events;
  if (!GraphBuilder) return;
  GraphBuilder->QueryInterface(IID_IMediaEventEx, events.Receive());
  if (!events) return;
  LONG code = 0;
  LONG_PTR param1 = 0;
  LONG_PTR param2 = 0;
  while (SUCCEEDED(events->GetEvent(&code, &param1, &param2, 0))) {
    if (ChannelCare) ChannelCare->GraphEvent(code, param1);
    events->FreeEventParams(code, param1, param2);
  }
}

void TForm1::Panel1Resize(TObject* /*Sender*/) {
  if (!VideoWindow) return;
  const QRect client = Panel1->ClientRect();
  VideoWindow->SetWindowPosition(0, 0, client.width(), client.height());
}
