// The window's life: creation, the first show and the close.

#include "app/TForm1.h"

#include "app/CurrentChannel.h"
#include "app/FullScreenView.h"
#include "channels/ChannelFile.h"
#include "channels/guide/ProgrammeGuide.h"
#include "channels/list/ValueListEditor.h"
#include "platform/com/ComLibrary.h"

TForm1* Form1 = nullptr;

TForm1::TForm1() {
  CreateControls();
  WireEvents();
}

TForm1::~TForm1() { Guide.reset(); }

void TForm1::FormCreate(TObject* /*Sender*/) {
  CoInitialize(nullptr);
  LoadIniFiles();
  StartGuide(*ValueListEditor1);
}

void TForm1::FormShow(TObject* /*Sender*/) {
  CurrentChannelName = ValueListEditor1->Cells(0, 1);
  Form1->SetCaption(CurrentChannelName);
}

void TForm1::FormClose(TObject* /*Sender*/, TCloseAction& /*Action*/) {
  // A close request that arrives after the close work succeeded has nothing left to do.
  if (closed_) return;
  // However many attempts a failing save causes, FormCreate's initialisation is undone once.
  if (!comUninitialized_) {
    CoUninitialize();
    comUninitialized_ = true;
  }
  // A file the store could not read is never written. The first close says so; from the second
  // on the program ends without saving, so the file keeps what it holds and the program can
  // always be closed.
  if (!ChannelFile->Unreadable() || !saveTried_) {
    saveTried_ = true;
    SaveIniFiles();
  }
  ChannelFile.reset();
  // A fetch or a read under way is given up on.
  Guide.reset();
  closed_ = true;
}
