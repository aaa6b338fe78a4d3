#pragma once

// Dropping playlists and addresses on the channel list: files from a file manager, links from
// a browser (a URI list), or plain text holding an address.

class TValueListEditor;

// From now on the list takes drops; each dropped address is imported in turn.
void AcceptPlaylistDrops(TValueListEditor* list);
