#pragma once

// A copy of the built efir in a folder of its own, so that its config.ini is that folder's,
// run as a child process on Qt's offscreen platform, or on an X display when one is given.

#include <QProcess>
#include <QString>
#include <QStringList>

class EfirCopy {
 public:
  explicit EfirCopy(const QString& folder, const QString& xDisplay = {});
  ~EfirCopy();
  EfirCopy(const EfirCopy&) = delete;
  EfirCopy& operator=(const EfirCopy&) = delete;

  QString ConfigPath() const;

  // Sets or unsets a variable of the copy's environment, before Start().
  void SetEnvironment(const QString& name, const QString& value);
  void UnsetEnvironment(const QString& name);

  // Starts the copy through `program`, given `arguments` and then the copy's path, which it must
  // exec in the end, so that the process stays the copy's. Before Start().
  void SetLauncher(const QString& program, const QStringList& arguments);

  // Starts the copy and waits until it watches for the session's end, so that a signal sent
  // from then on closes the window instead of killing it. False when it never got there.
  bool Start();
  // Waits until the copy has used no processor time for a while: its start-up is over.
  bool WaitUntilIdle(int timeoutMilliseconds = 30'000);
  void Signal(int signal);
  // Waits for the copy to end; false when it is still running after the timeout.
  bool WaitForEnd(int timeoutMilliseconds = 30'000);

  qint64 ProcessId() const { return process_.processId(); }
  bool EndedNormally() const { return process_.exitStatus() == QProcess::NormalExit; }
  int ExitCode() const { return process_.exitCode(); }
  QByteArray ErrorOutput() { return process_.readAllStandardError(); }

 private:
  QString Status(const QString& field) const;
  long long ProcessorTicks() const;

  QString folder_;
  QProcess process_;
};
