#pragma once

// An X server of the test's own (Xvfb), so that what a test does with the pointer and the
// windows meets no other test's windows. Started by the constructor, ended by the destructor.

#include <QProcess>
#include <QString>

class PrivateDisplay {
 public:
  PrivateDisplay();
  ~PrivateDisplay();
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  // The display's name for DISPLAY (":N"); empty when the server did not start.
  QString Name() const { return name_; }
  // Ends the server, as the end of a login does, and waits until it has gone.
  void End();

 private:
  QProcess server_;
  QString name_;
};
