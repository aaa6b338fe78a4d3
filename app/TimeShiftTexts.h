#pragma once

// What the banner and the corner mark say of pausing, going back and recording.

#include <QString>

namespace timeshifttexts {

inline const QString kPauseImpossible = QStringLiteral("Пауза на этом канале невозможна");
inline const QString kRecordingImpossible = QStringLiteral("Запись на этом канале невозможна");
inline const QString kRecordingOn = QStringLiteral("Запись включена");
inline const QString kRecordingOff = QStringLiteral("Запись выключена");
inline const QString kRecordingDiskFull = QStringLiteral("Запись остановлена: диск заполнен");
inline const QString kRecordingUnwritable =
    QStringLiteral("Запись остановлена: файл не записывается");
inline QString FolderUnwritable(const QString& folder) {
  return QStringLiteral("Запись невозможна: нет доступа к папке %1").arg(folder);
}

// The corner mark: paused, how far behind live ("−03:25"), recording.
inline const QString kPausedMark = QStringLiteral("Пауза");
inline const QString kRecordingMark = QStringLiteral("● Запись");
inline QString BehindMark(int seconds) {
  return QStringLiteral("−%1:%2")
      .arg(seconds / 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace timeshifttexts
