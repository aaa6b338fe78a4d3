#pragma once

#include <QString>

// A sound track as the user reads it: its language in Russian where it is a common one, else its
// title, else its language code as the stream gives it; empty when it has neither.
QString SoundTrackName(const QString& language, const QString& title);
