#pragma once

// How the framework calls the program's event handlers: an exception a handler raises
// goes no further than the error box.

#include <QObject>
#include <exception>
#include <functional>
#include <utility>

#include "platform/Exception.h"
#include "platform/forms/ErrorBox.h"

using TObject = QObject;
using TNotifyEvent = std::function<void(TObject* sender)>;

// Runs `handler`; an exception it raises is shown in the error box. Returns whether the
// handler finished without one.
template <class Handler>
bool RunHandler(Handler&& handler) {
  try {
    std::forward<Handler>(handler)();
    return true;
  } catch (const Exception& error) {
    ShowException(error.Message());
  } catch (const std::exception& error) {
    ShowException(QString::fromUtf8(error.what()));
  }
  return false;
}

// Calls an event property that may be unassigned.
inline void Fire(const TNotifyEvent& event, TObject* sender) {
  if (event) RunHandler([&] { event(sender); });
}
