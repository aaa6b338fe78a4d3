#pragma once

// Text files as Russian-language systems write them: the channel file and M3U playlists.

#include <QByteArray>
#include <QString>

// UTF-8 with a byte order mark or without, UTF-16 in either byte order with a mark or without,
// and, for bytes that are not valid UTF-8, Windows-1251 (files written on Russian-language
// Windows). What cannot be decoded, an unpaired surrogate of UTF-16 included, becomes U+FFFD,
// so that the text can be written out as UTF-8 and read back the same.
QString DecodeText(const QByteArray& bytes);
