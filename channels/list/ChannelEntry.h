#pragma once

#include <QString>

// One channel: its name and its stream address, kept apart so that an "=" in either
// stays where the user put it.
struct ChannelEntry {
  QString name;
  QString address;

  bool IsBlank() const { return name.isEmpty() && address.isEmpty(); }
  friend bool operator==(const ChannelEntry&, const ChannelEntry&) = default;
};
