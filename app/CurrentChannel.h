#pragma once

#include <QString>

// The channel chosen last: its address is what plays, its name is the window caption.
extern QString CurrentChannelUrl;
extern QString CurrentChannelName;
