#pragma once

// Putting what the user dropped on the channel list into it, as Add does: a playlist's
// channels, in order, or the one address that is no playlist.

#include <QStringList>

class TValueListEditor;

// Appends the channels of each of `addresses`, local paths or URLs, in turn through the list's
// InsertRow, a blank current row being filled first; the cursor and the view stay. A channel
// whose name and address are in the list already is not added again. A playlist that cannot be
// read or holds no channel changes nothing; one connection message, at the end, says that any
// did. The whole drop is given up on after 10 s, and what is left of it as soon as a close or the
// session's end waits for it (that close then follows, without the message). Runs the event
// loop while it waits, the windows painting and taking no input.
void ImportDropped(TValueListEditor& list, const QStringList& addresses);
