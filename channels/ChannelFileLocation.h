#pragma once

#include <QString>

// Where the channel list is kept. config.ini beside the executable wherever that can work, so
// that a portable copy keeps its list with it; an installed copy, whose folder is not the
// user's to write, keeps it in the user's configuration folder instead.

// What the choice depends on.
struct ChannelFilePlaces {
  QString executableFolder;
  QString configHome;  // XDG_CONFIG_HOME as found: it may be empty or relative
  QString homeFolder;
};

// The places of this run: the folder of the executable and the user's folders as the
// environment gives them, where a missing or empty HOME is the home the system knows for the
// user.
ChannelFilePlaces ChannelFilePlacesOfThisRun();

// The channel file's full path for these places.
QString ChannelFilePathFor(const ChannelFilePlaces& places);

// The channel file's full path for this run, chosen once, at the first call.
QString ChannelFilePath();

// Makes the missing folders above the file at `path`, each private to the user (mode 0700),
// so that the first save into a new configuration folder can create the file. Where they
// cannot be made it does nothing, and the save reports that it cannot write the file.
void MakeChannelFileFolder(const QString& path);

// Lets a test keep config.ini in a folder of its own; an empty folder restores the rule above.
void SetChannelFileFolderForTesting(const QString& folder);
