#pragma once

// Where a recording goes: the user's videos folder (XDG_VIDEOS_DIR, else ~/Videos), "efir"
// inside it, as "Name YYYY-MM-DD HH-MM.ts".

#include <QDateTime>
#include <QString>

QString RecordingsFolder();

// The file's name for a recording of the channel named `channel` (outside input: any text)
// begun at `start`: no path separator, control character or leading dot, short enough for
// any file system, and not the name of a file already in `folder`.
QString RecordingFileName(const QString& channel, const QDateTime& start, const QString& folder);
