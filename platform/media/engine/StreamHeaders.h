#pragma once

// Giving a stream's header fields to the engine, each as a value of its own, never inside a
// command or option text that the engine would parse.

#include <QByteArray>

#include "platform/streams/StreamAddress.h"

struct mpv_handle;

// The user agent the engine sends when a stream names none.
QByteArray EngineUserAgent(mpv_handle* handle);

// Sets the user agent, the referrer and the further fields for the next stream; fields the
// address does not give are reset, so that no stream keeps those of the one before.
void SetHeaderFields(mpv_handle* handle, const StreamAddress& address,
                     const QByteArray& engineUserAgent);
