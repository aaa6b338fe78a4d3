#pragma once

// The network thread's one libcurl multi handle, driven by the thread's event loop: a socket
// notifier for each socket libcurl watches, one timer for its time-outs. Every transfer's
// connection comes from its pool, so a server that keeps connections alive is reached over one.
// Network thread only.

#include <curl/curl.h>

#include <functional>

namespace curlmulti {

// Runs `easy`; `done` hears libcurl's result at its end, outside libcurl's own calls.
void Add(CURL* easy, std::function<void(CURLcode)> done);
// Stops `easy`, never calling its transfer again. Not from inside libcurl's own calls.
void Remove(CURL* easy);
// Goes on with a paused `easy`.
void Resume(CURL* easy);
// Lets go of the multi handle with its pool, once every transfer has gone.
void End();

}  // namespace curlmulti
