/*
 * Runs a private copy of the program as a child process and follows its state from outside,
 * through /proc. The constructor copies the executable and prepares the environment; changes to
 * the environment or the launcher belong between that and Start(). Start() returns once the copy
 * catches the session signals, and WaitUntilIdle() then tells when its processor time stops
 * growing. The destructor ends a copy that is still running.
 */
#include "EfirCopy.h"

#include <signal.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <stdexcept>

namespace {

// SIGTERM, SIGHUP and SIGINT in a signal mask of /proc/<pid>/status.
constexpr unsigned long long kSessionSignalsMask =
    (1ULL << (SIGTERM - 1)) | (1ULL << (SIGHUP - 1)) | (1ULL << (SIGINT - 1));

// An empty result stands for a file that could not be opened, for instance because the process is
// gone.
QByteArray ReadProcFile(qint64 pid, const char* name) {
  QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

EfirCopy::EfirCopy(const QString& folder, const QString& xDisplay) : folder_(folder) {
  const QString copy = QDir(folder).filePath(QStringLiteral("efir"));
  // QFile::copy() does not overwrite, so a folder that already holds an "efir" ends in the
  // exception.
  if (!QFile::copy(QStringLiteral(EFIR_EXECUTABLE), copy))
    throw std::runtime_error("cannot copy efir into " + folder.toStdString());
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                     xDisplay.isEmpty() ? QStringLiteral("offscreen") : QStringLiteral("xcb"));
  if (!xDisplay.isEmpty()) environment.insert(QStringLiteral("DISPLAY"), xDisplay);
  // In sanitizer builds the copy unloads the graphics driver before its leak check, which could
  // then not tell the driver's allocations from the program's: the test programs check leaks.
  environment.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
  process_.setProcessEnvironment(environment);
  process_.setProgram(copy);
  process_.setWorkingDirectory(
      QDir::rootPath());  // not the folder: the file goes by the executable
}

EfirCopy::~EfirCopy() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.kill();
  // Waits for the killed process to be gone, so that it no longer uses the folder when the caller
  // removes it.
  process_.waitForFinished();
}

QString EfirCopy::ConfigPath() const {
  return QDir(folder_).filePath(QStringLiteral("config.ini"));
}

void EfirCopy::SetEnvironment(const QString& name, const QString& value) {
  // processEnvironment() returns a copy, so the change counts only once it is set back, and only
  // for a later start.
  QProcessEnvironment environment = process_.processEnvironment();
  environment.insert(name, value);
  process_.setProcessEnvironment(environment);
}

void EfirCopy::UnsetEnvironment(const QString& name) {
  QProcessEnvironment environment = process_.processEnvironment();
  environment.remove(name);
  process_.setProcessEnvironment(environment);
}

void EfirCopy::SetLauncher(const QString& program, const QStringList& arguments) {
  // Read before the program is replaced. A second call would take the first launcher for the copy,
  // so call this once at most.
  const QString copy = process_.program();
  process_.setProgram(program);
  process_.setArguments(arguments + QStringList{copy});
}

QString EfirCopy::Status(const QString& field) const {
  const QByteArray status = ReadProcFile(process_.processId(), "status");
  for (const QByteArray& line : status.split('\n')) {
    // The colon makes the whole field name match, not just a prefix of a longer one.
    if (line.startsWith(field.toLatin1() + ':'))
      return QString::fromLatin1(line.mid(field.size() + 1)).trimmed();
  }
  return {};
}

bool EfirCopy::Start() {
  process_.start();
  if (!process_.waitForStarted()) return false;
  const QDeadlineTimer deadline(30'000);
  while (!deadline.hasExpired() && process_.state() == QProcess::Running) {
    bool ok = false;
    // The mask is hexadecimal, with signal N at bit N - 1: SIGHUP (1), SIGINT (2) and SIGTERM (15)
    // together give 0x4003. An unreadable status gives an empty string, which leaves ok false and
    // the loop polling. Under a launcher, exec resets caught signals, so handlers seen afterwards
    // are the copy's own.
    const unsigned long long caught = Status(QStringLiteral("SigCgt")).toULongLong(&ok, 16);
    if (ok && (caught & kSessionSignalsMask) == kSessionSignalsMask) return true;
    QThread::msleep(5);
  }
  return false;
}

long long EfirCopy::ProcessorTicks() const {
  // Fields 14 and 15 of /proc/<pid>/stat, counted after the command's closing parenthesis.
  const QByteArray stat = ReadProcFile(process_.processId(), "stat");
  // The command may itself contain spaces or parentheses, hence the last one. What follows ") "
  // starts at field 3, so fields 14 and 15 are at indexes 11 and 12.
  const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
  return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

bool EfirCopy::WaitUntilIdle(int timeoutMilliseconds) {
  const QDeadlineTimer deadline(timeoutMilliseconds);
  long long last = -1;
  int quietPolls = 0;
  while (!deadline.hasExpired() && process_.state() == QProcess::Running) {
    const long long ticks = ProcessorTicks();
    quietPolls = ticks == last ? quietPolls + 1 : 0;
    // Five readings in a row equal to the one before, 20 ms or more apart, make about 100 ms
    // without processor time. Any growth sets the count back to 0.
    if (quietPolls == 5) return true;
    last = ticks;
    QThread::msleep(20);
  }
  return false;
}

void EfirCopy::Signal(int signal) { ::kill(static_cast<pid_t>(process_.processId()), signal); }

bool EfirCopy::WaitForEnd(int timeoutMilliseconds) {
  return process_.waitForFinished(timeoutMilliseconds);
}
