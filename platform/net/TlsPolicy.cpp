/*
 * Keeps one path for the whole process behind a mutex; each Transfer reads it once, as it starts.
 */
#include "platform/net/TlsPolicy.h"

#include <mutex>

namespace {

std::mutex fileMutex;
QByteArray file;

}  // namespace

QByteArray TrustedCertificatesFile() {
  const std::lock_guard lock(fileMutex);
  return file;
}

void SetTrustedCertificatesFile(const QByteArray& path) {
  const std::lock_guard lock(fileMutex);
  file = path;
}
