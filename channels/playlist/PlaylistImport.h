#pragma once

// Putting what the user dropped on the channel list into it, as Add does: a playlist's
// channels, in order, or the one address that is no playlist.

#include <QString>

class TValueListEditor;

// Appends the channels of `address`, a local path or a URL, through the list's InsertRow, a
// blank current row being filled first; the cursor and the view stay. A playlist that cannot
// be read or holds no channel is reported with the connection message and changes nothing.
void ImportDropped(TValueListEditor& list, const QString& address);
