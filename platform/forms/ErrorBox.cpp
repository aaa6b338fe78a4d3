// The framework's error box and the application's title it carries.

#include "platform/forms/ErrorBox.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

#include "platform/forms/SessionEnd.h"
#include "platform/forms/WindowFont.h"
#include "platform/forms/WindowSystemText.h"

QString ApplicationTitle(const QString& executablePath) {
  const QString fileName = QFileInfo(executablePath).fileName();
  QString stem = fileName.left(fileName.indexOf(QLatin1Char('.')));
  if (stem.isEmpty()) return stem;
  // The first letter may be a surrogate pair; it stays as it is.
  const qsizetype firstLength = stem.front().isHighSurrogate() && stem.size() > 1 ? 2 : 1;
  return stem.left(firstLength) + stem.mid(firstLength).toLower();
}

QString ApplicationTitle() { return ApplicationTitle(QCoreApplication::applicationFilePath()); }

QString ErrorBoxText(const QString& message) {
  if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
  return message;
}

void ShowException(const QString& message) {
  const QString text = ErrorBoxText(message);
  // The session's end waits for nobody: the error goes to the standard error stream instead.
  if (SessionEnd::Ending()) {
    qWarning("%s", qUtf8Printable(text));
    return;
  }
  QMessageBox box(QMessageBox::Critical, ApplicationTitle(), CutToLength(text, kMaxLabelLength),
                  QMessageBox::Ok);
  UseWindowFont(box);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}
