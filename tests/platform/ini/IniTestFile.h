#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "platform/Exception.h"
#include "support/IniKeyLines.h"
#include "support/TempFolder.h"
#include "support/TestFiles.h"

// A config.ini in a fresh folder of its own.
class IniTestFile {
 public:
  QString Path() const { return folder_.File("config.ini"); }
  QString FolderPath() const { return folder_.Path(); }
  void Write(const QByteArray& bytes) const { WriteWholeFile(Path(), bytes); }
  QByteArray Bytes() const { return ReadWholeFile(Path()); }

 private:
  TempFolder folder_;
};

// Runs the action and expects the store's error with the message.
template <typename Action>
void ExpectIniFileError(const QString& message, Action action) {
  try {
    action();
    ADD_FAILURE() << "no EIniFileException";
  } catch (const EIniFileException& error) {
    EXPECT_EQ(error.Message(), message);
  }
}

// Runs the action and expects the store's write error naming the file.
template <typename Action>
void ExpectUnableToWrite(const QString& path, Action action) {
  ExpectIniFileError("Unable to write to " + path, action);
}
