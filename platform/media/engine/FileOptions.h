#pragma once

// Options that go with one stream's loadfile: the engine applies them as the stream starts,
// and when it ends each goes back to the value it had before, so no stream inherits another's.

#include <QByteArray>
#include <QList>

struct FileOption {
  QByteArray name;
  QByteArray value;
};

using FileOptions = QList<FileOption>;

// The options as loadfile's key=value list. Each value is given with its length in bytes
// ("%<length>%<value>"), so that no comma, quote or bracket in it is taken as the list's.
QByteArray FileOptionList(const FileOptions& options);
