#pragma once

// What the desktop's player widgets show of a channel beside its name: the address of its logo,
// as its playlist named one, and the title of the programme on now, as the guide tells it.

#include <QString>

struct ChannelDetails {
  QString logoUrl;
  QString programme;
};

// Of the channel at `url`, shown in `row` of the list (0 when it is in no row).
ChannelDetails DetailsOf(int row, const QString& url);
