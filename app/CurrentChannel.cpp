/*
 * Defines the current channel's globals; an empty address means none is chosen.
 */
#include "app/CurrentChannel.h"

QString CurrentChannelUrl;
QString CurrentChannelName;
