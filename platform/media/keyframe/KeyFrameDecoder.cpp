#include "KeyFrameDecoder.h"

#include "KeyFramePicture.h"
#include "KeyFrameUnit.h"

// The codec is opened for each picture on the thread, so that making the decoder costs only
// the thread's start.
KeyFrameDecoder::KeyFrameDecoder(QObject* parent)
    : QObject(parent), worker_(std::make_unique<QObject>()) {
  thread_.setObjectName("key frame");
  worker_->moveToThread(&thread_);
  thread_.start(QThread::LowPriority);
}

// The thread ends before the worker goes; a picture still posted to this object goes with it.
KeyFrameDecoder::~KeyFrameDecoder() {
  Cancel();
  thread_.quit();
  thread_.wait();
}

// The worker's work runs while this object lives: the destructor waits for it.
void KeyFrameDecoder::Decode(const QByteArray& stream) {
  const unsigned request = ++*latest_;
  QMetaObject::invokeMethod(worker_.get(), [this, latest = latest_, request, stream] {
    if (*latest != request) return;
    const auto unit = FirstKeyFrameUnit(stream);
    const auto picture = unit ? DecodeKeyFrame(*unit) : std::nullopt;
    if (!picture || *latest != request) return;
    QMetaObject::invokeMethod(
        this,
        [this, latest, request, image = *picture] {
          if (*latest == request) emit Decoded(image);
        },
        Qt::QueuedConnection);
  });
}

void KeyFrameDecoder::Cancel() { ++*latest_; }
