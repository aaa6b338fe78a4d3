#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <utility>

// The framework's exception: carries the message that the error box shows.
class Exception : public std::exception {
 public:
  explicit Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}

  const QString& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return utf8_.constData(); }

 private:
  QString message_;
  QByteArray utf8_;
};

// The INI store could not write its file: "Unable to write to <full path>".
class EIniFileException : public Exception {
 public:
  using Exception::Exception;
};

// A row or column outside the list: "Grid index out of range".
class EGridException : public Exception {
 public:
  using Exception::Exception;
};
