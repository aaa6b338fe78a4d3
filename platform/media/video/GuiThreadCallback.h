#pragma once

#include <QMetaObject>

// A C callback for the player engine's threads: it runs `Method` of the object given as the
// callback's data on the GUI thread, where all drawing and event handling happens.
template <class Object, void (Object::*Method)()>
void CallOnGuiThread(void* data) {
  auto* object = static_cast<Object*>(data);
  QMetaObject::invokeMethod(
      object, [object] { (object->*Method)(); }, Qt::QueuedConnection);
}
