/*
 * Converts both ways on a logarithmic curve, holding out-of-range input at silence or full volume.
 */
#include "platform/media/VolumeScale.h"

#include <algorithm>
#include <cmath>

namespace {

// A gain of (percent / 100) cubed is 60 decibels per tenfold share.
constexpr double kHundredthsOfDecibelPerDecade = 6000;

}  // namespace

LONG VolumeOfPercent(double percent) {
  // Zero has no logarithm, so it is answered first; 50 percent gives 6000 * log10(0.5), rounded to
  // -1806.
  if (percent <= 0) return kSilentVolume;
  const double volume = kHundredthsOfDecibelPerDecade * std::log10(std::min(percent, 100.0) / 100);
  return std::max(kSilentVolume, static_cast<LONG>(std::lround(volume)));
}

double PercentOfVolume(LONG volume) {
  if (volume <= kSilentVolume) return 0;
  return 100 * std::pow(10.0, std::min<LONG>(volume, 0) / kHundredthsOfDecibelPerDecade);
}
