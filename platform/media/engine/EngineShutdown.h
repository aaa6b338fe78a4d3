#pragma once

// Shutting down engines given up on, whose core may be stuck in a call the system does not
// interrupt (a name lookup, the open of a FIFO that has no writer), without the GUI thread ever
// waiting for that core. Called on the GUI thread.

#include <memory>
#include <thread>

#include "platform/media/video/FrameRenderer.h"

struct mpv_handle;

// Shuts the engine down on a thread of its own. The engine wants its render context freed
// before its handle, on the thread that draws, and freeing it waits for the core: so `renderer`
// goes on drawing until the core has answered that thread's command, and is then freed on the
// GUI thread, without a wait. Null when the engine has no renderer. `caller`, a thread of the
// player's that calls into the engine (none when not joinable), ends before the handle goes.
void ShutDownAway(mpv_handle* handle, std::unique_ptr<FrameRenderer> renderer, std::thread caller);

// How many engines shut down away have not ended yet.
int EnginesStillEnding();

// Ends the process at once with `status` while an engine shut down away has not ended, so that
// no static destructor runs under its threads; returns otherwise. For the program's very end,
// after the application object, when everything has been saved.
void ExitNowIfEnginesRemain(int status);
