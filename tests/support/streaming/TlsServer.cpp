/*
 * Runs openssl as a child process to serve files over https on the loopback address. The
 * constructor makes a key and certificate in a temporary folder, then starts the server there and
 * returns once it reports that it accepts connections. Files put into that folder later are served
 * from it by name.
 */
#include "support/streaming/TlsServer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <stdexcept>

#include <unistd.h>

#include "support/streaming/Listener.h"

namespace streaming {

namespace {

constexpr int kStartMilliseconds = 10000;

void Run(const QString& folder, const QStringList& arguments) {
  QProcess openssl;
  openssl.setWorkingDirectory(folder);
  openssl.start(QStringLiteral("openssl"), arguments);
  if (!openssl.waitForFinished(kStartMilliseconds) || openssl.exitCode() != 0)
    throw std::runtime_error("openssl cannot make a certificate");
}

int FreePort() {
  int port = 0;
  close(BindLoopback(port));
  return port;
}

}  // namespace

TlsServer::TlsServer() : port_(FreePort()) {
  const QString folder = folder_.path();
  // Clients that check an IP address look for it in subjectAltName, so the common name alone would
  // not do.
  Run(folder, {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
               "-nodes", "-keyout", "key.pem", "-out", "certificate.pem", "-days", "2", "-subj",
               "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
  // The relative certificate names and the files -WWW serves are both looked up here.
  server_.setWorkingDirectory(folder);
  server_.setProcessChannelMode(QProcess::MergedChannels);
  server_.start(QStringLiteral("openssl"),
                {"s_server", "-accept", QStringLiteral("127.0.0.1:%1").arg(port_), "-cert",
                 "certificate.pem", "-key", "key.pem", "-WWW"});
  const QDeadlineTimer deadline(kStartMilliseconds);
  QByteArray said;
  // Output is gathered across reads because the word may come split, say "ACC" then "EPT"; an
  // early exit ends the wait before the 10 s are up.
  while (!said.contains("ACCEPT") && !deadline.hasExpired() &&
         server_.state() != QProcess::NotRunning) {
    server_.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    said += server_.readAll();
  }
  if (!said.contains("ACCEPT")) throw std::runtime_error("openssl s_server did not start");
}

TlsServer::~TlsServer() {
  server_.kill();
  // Reaps the process before the members, and with them the folder, are destroyed.
  server_.waitForFinished();
}

void TlsServer::Put(const QString& name, const QByteArray& bytes) {
  QFile file(folder_.filePath(name));
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
    throw std::runtime_error("cannot write a served file");
}

QString TlsServer::Url(const QString& name) const {
  return QStringLiteral("https://127.0.0.1:%1/%2").arg(port_).arg(name);
}

QString TlsServer::CertificateFile() const { return folder_.filePath("certificate.pem"); }

}  // namespace streaming
