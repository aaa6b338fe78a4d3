#pragma once

#include <QString>

// The full path of config.ini: the running executable's folder + "config.ini".
QString ChannelFilePath();

// Lets a test keep config.ini in a folder of its own; an empty folder restores the executable's.
void SetChannelFileFolderForTesting(const QString& folder);
