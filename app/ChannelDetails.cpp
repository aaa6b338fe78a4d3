/*
 * Fills both fields from the shared Guide: without one both stay empty, and row 0 gets a logo but
 * no programme.
 */
#include "app/ChannelDetails.h"

#include <QDateTime>

#include "channels/guide/ProgrammeGuide.h"

ChannelDetails DetailsOf(int row, const QString& url) {
  if (!Guide) return {};
  ChannelDetails details{Guide->TieOf(url).logo, {}};
  if (row == 0) return details;
  const NowAndNext programmes = Guide->At(row, QDateTime::currentSecsSinceEpoch());
  if (programmes.now) details.programme = programmes.now->title;
  return details;
}
