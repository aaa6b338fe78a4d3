/*
 * Builds channel-file text in memory, a count section followed by numbered name and address pairs
 * whose contents come from a callback.
 */
#include "support/ChannelFileText.h"

QByteArray ChannelFileText(int channels,
                           const std::function<NumberedChannel(const QByteArray& number)>& channel,
                           PairOrder order) {
  // Three channels give Count=4; zero channels give Count=1 and an empty [Channel] section.
  QByteArray file = "[RowCount]\nCount=" + QByteArray::number(channels + 1) + "\n[Channel]\n";
  for (int i = 1; i <= channels; ++i) {
    const QByteArray number = QByteArray::number(i);
    const NumberedChannel made = channel(number);
    const QByteArray name = "Name" + number + "=" + made.name + "\n";
    const QByteArray url = "Url" + number + "=" + made.address + "\n";
    file += order == PairOrder::NameFirst ? name + url : url + name;
  }
  return file;
}

NumberedChannel SampleChannel(const QByteArray& number) {
  return {"Канал номер " + number, "mms://streams.example.com/live/" + number};
}
