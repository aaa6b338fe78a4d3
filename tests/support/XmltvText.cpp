/*
 * Builds an XMLTV guide as UTF-8 text in one buffer and, apart from that, packs bytes as gzip. The
 * constructor puts the prolog and the opening root tag in the buffer, each channel or programme
 * appends one element, and Flush hands the buffer to the device once it is large enough. Take
 * writes the closing tag, so it comes last.
 */
#include "support/XmltvText.h"

#include <zlib.h>

#include <QDateTime>
#include <QTimeZone>

namespace {

constexpr qsizetype kFlushBytes = 1 << 20;

QByteArray Escaped(const QString& text) { return text.toHtmlEscaped().toUtf8(); }

// The digits are local time and the suffix is its offset: time 0 with 180 minutes gives
// "19700101030000 +0300". The sign is written separately from the absolute value, so -90 gives "
// -0130".
QByteArray TimeText(std::int64_t time, int offsetMinutes) {
  const QDateTime local = QDateTime::fromSecsSinceEpoch(time, QTimeZone(offsetMinutes * 60));
  const int hours = std::abs(offsetMinutes) / 60;
  const int minutes = std::abs(offsetMinutes) % 60;
  return local.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
         (offsetMinutes < 0 ? " -" : " +") + QByteArray::number(hours).rightJustified(2, '0') +
         QByteArray::number(minutes).rightJustified(2, '0');
}

}  // namespace

XmltvText::XmltvText(QIODevice* device)
    : device_(device),
      text_(
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n"
          "<tv generator-info-name=\"efir tests\">\n") {}

void XmltvText::Channel(const QString& id, const QString& displayName) {
  text_ += "<channel id=\"" + Escaped(id) + "\"><display-name lang=\"ru\">" + Escaped(displayName) +
           "</display-name></channel>\n";
  Flush(false);
}

void XmltvText::Programme(const QString& channel, std::int64_t start, std::int64_t stop,
                          const QString& title, const QString& description, int offsetMinutes) {
  text_ += "<programme start=\"" + TimeText(start, offsetMinutes) + '"';
  if (stop != 0) text_ += " stop=\"" + TimeText(stop, offsetMinutes) + '"';
  text_ +=
      " channel=\"" + Escaped(channel) + "\"><title lang=\"ru\">" + Escaped(title) + "</title>";
  if (!description.isEmpty()) text_ += "<desc lang=\"ru\">" + Escaped(description) + "</desc>";
  text_ += "</programme>\n";
  Flush(false);
}

// With a device the final flush empties the buffer, so the result is empty; without one it is the
// whole guide.
QByteArray XmltvText::Take() {
  text_ += "</tv>\n";
  Flush(true);
  return std::exchange(text_, {});
}

void XmltvText::Flush(bool always) {
  if (device_ == nullptr || (!always && text_.size() < kFlushBytes)) return;
  device_->write(text_);
  text_.clear();
}

QByteArray Gzipped(const QByteArray& bytes) {
  z_stream stream{};
  // 15 + 16: the largest window, with a gzip header.
  deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  // The bound covers the worst case for this input, which lets a single deflate call with Z_FINISH
  // complete without a loop for more output space.
  QByteArray packed(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(bytes.size()))),
                    '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(packed.data());
  stream.avail_out = static_cast<uInt>(packed.size());
  deflate(&stream, Z_FINISH);
  // Cuts the worst-case buffer down to the bytes really produced.
  packed.truncate(static_cast<qsizetype>(stream.total_out));
  deflateEnd(&stream);
  return packed;
}
