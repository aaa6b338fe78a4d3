#pragma once

// An https server on 127.0.0.1 with a self-signed certificate for that address, made for it by
// openssl, serving the files put into its folder (openssl's own test server, s_server -WWW).
// Starts in its constructor, stops in its destructor; throws std::runtime_error when openssl
// cannot be run.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace streaming {

class TlsServer {
 public:
  TlsServer();
  ~TlsServer();
  TlsServer(const TlsServer&) = delete;
  TlsServer& operator=(const TlsServer&) = delete;

  // Serves `bytes` at /`name` from now on.
  void Put(const QString& name, const QByteArray& bytes);
  QString Url(const QString& name) const;  // https://127.0.0.1:PORT/name
  // The server's certificate, which is its own authority too.
  QString CertificateFile() const;

 private:
  QTemporaryDir folder_;
  int port_ = 0;
  QProcess server_;
};

}  // namespace streaming
