#include "KeyFrameDecoder.h"

#include "KeyFramePicture.h"
#include "KeyFrameUnit.h"

KeyFrameDecoder::KeyFrameDecoder(QObject* parent) : QObject(parent) {}

// The thread ends before the worker goes; a picture still posted to this object goes with it.
KeyFrameDecoder::~KeyFrameDecoder() {
  Cancel();
  thread_.quit();
  thread_.wait();
}

void KeyFrameDecoder::Start() {
  if (worker_) return;
  thread_.setObjectName("key frame");
  worker_ = std::make_unique<QObject>();
  worker_->moveToThread(&thread_);
  thread_.start(QThread::LowPriority);
}

// The worker's work runs while this object lives: the destructor waits for it.
void KeyFrameDecoder::Decode(const QByteArray& stream) {
  Start();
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
