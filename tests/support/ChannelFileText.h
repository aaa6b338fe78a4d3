#pragma once

#include <QByteArray>
#include <functional>

// Which key of each channel's pair a channel file gives first.
enum class PairOrder { NameFirst, UrlFirst };

struct NumberedChannel {
  QByteArray name;
  QByteArray address;
};

// The text of a channel file with `channels` channels: [RowCount] counts them with the list's
// title row, [Channel] holds a NameN/UrlN pair for each, numbered from 1. `channel` makes the
// pair of number N (given as text).
QByteArray ChannelFileText(int channels,
                           const std::function<NumberedChannel(const QByteArray& number)>& channel,
                           PairOrder order = PairOrder::NameFirst);

// A channel as a long list of a user's might hold it: a Cyrillic name and an mms:// address.
NumberedChannel SampleChannel(const QByteArray& number);
