#pragma once

// A stream's header fields as options of its own loadfile: a stream that names none sends the
// engine's own user agent and no further fields.

#include "platform/media/engine/FileOptions.h"
#include "platform/streams/StreamAddress.h"

FileOptions HeaderFieldOptions(const StreamAddress& address);
