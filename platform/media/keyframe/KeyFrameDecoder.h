#pragma once

// Decodes the first key frame of a stream on a thread of its own, and hands its picture to the
// thread that owns the decoder. Only the latest request counts: a picture of one given up is
// never handed over. Decode and Cancel may be called from any thread while the decoder lives.

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QThread>
#include <atomic>
#include <memory>

class KeyFrameDecoder : public QObject {
  Q_OBJECT

 public:
  explicit KeyFrameDecoder(QObject* parent = nullptr);
  ~KeyFrameDecoder() override;

  // `stream`: MPEG-TS from its program tables and a key frame on, at least until the stream's
  // next picture starts. Gives up the request before, if any.
  void Decode(const QByteArray& stream);
  // Gives up the request in hand, if any.
  void Cancel();

 signals:
  // The picture of the latest request; none when its key frame does not decode.
  void Decoded(const QImage& picture);

 private:
  QThread thread_;
  std::unique_ptr<QObject> worker_;
  // Counts the requests, so that an answer can tell whether it is still wanted.
  std::shared_ptr<std::atomic<unsigned>> latest_ = std::make_shared<std::atomic<unsigned>>(0);
};
