#include "app/ChannelDetails.h"

ChannelDetails DetailsOf(const QString& /*name*/, const QString& /*url*/) { return {}; }
