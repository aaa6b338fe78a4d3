// Choosing a channel and playing it in the video area.

#include <string>

#include "app/CurrentChannel.h"
#include "app/TForm1.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Panel.h"
#include "platform/media/ComInstance.h"
#include "playback/GraphSound.h"
#include "playback/PlaybackGraph.h"

namespace {

// What the user is told whenever the chosen channel cannot be played.
void SayConnectionFailed() { ShowMessage(QStringLiteral("Ошибка подключения.")); }

}  // namespace

void TForm1::ValueListEditor1DblClick(TObject* /*Sender*/) {
  CurrentChannelUrl = ValueListEditor1->Cells(1, ValueListEditor1->Row());
  CurrentChannelName = ValueListEditor1->Cells(0, ValueListEditor1->Row());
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
  if (FAILED(GraphBuilder->RenderFile(address.c_str(), nullptr))) {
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
  MediaControl->Run();
}

void TForm1::Panel1Resize(TObject* /*Sender*/) {
  if (!VideoWindow) return;
  const QRect client = Panel1->ClientRect();
  VideoWindow->SetWindowPosition(0, 0, client.width(), client.height());
}
