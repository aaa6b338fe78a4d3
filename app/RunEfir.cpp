// Start-up and shutdown.

#include "app/RunEfir.h"

#include <QApplication>
#include <QDirIterator>
#include <QIcon>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

#include "app/MediaControls.h"
#include "app/TForm1.h"
#include "platform/com/ComLibrary.h"
#include "platform/desktop/SessionBusAtStart.h"
#include "platform/forms/ProcessEnd.h"
#include "platform/forms/SessionEnd.h"
#include "platform/media/engine/EngineLibrary.h"
#include "platform/media/engine/EngineShutdown.h"
#include "playback/PlaybackGraph.h"

namespace {

// Qt's own arguments that name where the window goes, as QT_QPA_PLATFORM and DISPLAY do.
bool NamesAWindowSystem(std::string_view argument) {
  if (argument.starts_with("--")) argument.remove_prefix(1);
  return argument == "-platform" || argument == "-display";
}

// Without one, Qt would end the program with its abort text; a platform the user chose
// deliberately (offscreen, say) needs none.
bool GraphicalSessionMissing(int argc, char** argv) {
  if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
      !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    return false;
  for (int index = 1; index < argc; ++index) {
    if (NamesAWindowSystem(argv[index])) return false;
  }
  return true;
}

// Every size of the icon built into the program.
QIcon ProgramIcon() {
  QIcon icon;
  QDirIterator pictures(QStringLiteral(":/icons"), QDir::Files, QDirIterator::Subdirectories);
  while (pictures.hasNext()) icon.addFile(pictures.next());
  return icon;
}

// Shows the window and runs the message loop, unless the session ended while a box of the
// start-up was waiting for the user.
int ShowAndRun(TForm1& window, SessionEnd& sessionEnd) {
  if (const std::optional<int> code = sessionEnd.EndBeforeLoop()) return *code;
  window.show();
  const EngineLibraryPreload preload(&window);
  return sessionEnd.Exec();
}

// From the main window's successful close, which saved the list, to the process's end.
constexpr std::chrono::milliseconds kEndAfterSave{900};

int RunWindow() {
  auto window = std::make_unique<TForm1>();
  Form1 = window.get();
  // Closing the main window ends the program: the message loop, whatever other window shows,
  // and the process soon after the save, whatever thread would still hold it.
  QObject::connect(window.get(), &TForm::closed, [] {
    QCoreApplication::quit();
    EndProcessWithin(kEndAfterSave, 0);
  });
  SessionEnd sessionEnd(window.get());
  window->DoCreate();
  int result = 0;
  {
    const MediaControls mediaControls(*window);
    result = ShowAndRun(*window, sessionEnd);
  }
  // The window and its controls go first; the playback graph outlives them.
  window.reset();
  Form1 = nullptr;
  return result;
}

}  // namespace

int RunEfir(int argc, char** argv) {
  // Before Qt reaches for the bus: a bus that does not answer would hold the start.
  UseSessionBusOnlyIfItAnswers();
  if (GraphicalSessionMissing(argc, argv)) {
    std::fputs("efir: no graphical session (neither DISPLAY nor WAYLAND_DISPLAY is set)\n", stderr);
    return 1;
  }
  // The framework's own COM initialisation, undone only at the very end.
  CoInitialize(nullptr);
  int result = 0;
  {
    const QApplication application(argc, argv);
    // The desktop finds the menu entry, and the icon of the task bar, by these names.
    QApplication::setApplicationName(QStringLiteral("efir"));
    QApplication::setDesktopFileName(QStringLiteral("efir"));
    QApplication::setWindowIcon(ProgramIcon());
    // libmpv parses numbers with the C locale's decimal point.
    std::setlocale(LC_NUMERIC, "C");
    result = RunWindow();
    ReleasePlaybackGraph();
  }
  CoUninitialize();
  // A channel given up on may have left its engine stuck in a call the system does not
  // interrupt; the list is saved, so the program ends without it.
  ExitNowIfEnginesRemain(result);
  return result;
}
