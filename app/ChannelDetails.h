#pragma once

// What the desktop's player widgets show of a channel beside its name: the address of its logo,
// as its playlist names one, and the programme on now, as a guide tells it. Neither is kept yet:
// both are empty.

#include <QString>

struct ChannelDetails {
  QString logoUrl;
  QString programme;
};

ChannelDetails DetailsOf(const QString& name, const QString& url);
