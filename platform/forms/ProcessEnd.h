#pragma once

// The process's last moments, once everything the user has is saved.

#include <chrono>

// Ends the process with `status` once `time` has passed, unless it has ended by then, whatever
// thread would hold it: an engine stuck in a call the system does not interrupt, a destructor
// that waits for such a thread, a window that keeps the message loop. Only the first call counts.
void EndProcessWithin(std::chrono::milliseconds time, int status);
