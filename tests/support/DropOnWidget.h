#pragma once

class QMimeData;
class QWidget;

// A drag into the middle of `target` and a drop there, as the window system hands them to
// the widget, followed by what the widget queued for after the drop. Whether the widget took
// the drag and the drop.
bool DragAndDrop(QWidget* target, const QMimeData& data);
