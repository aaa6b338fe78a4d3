#pragma once

#include <QFlags>

class QWidget;

// The edges of its parent a control keeps its distance to when the parent is resized. A
// control anchored to left and right stretches with the parent, one anchored only to the
// right moves with it; the same holds vertically.
enum class Anchor { Left = 1, Top = 2, Right = 4, Bottom = 8 };
Q_DECLARE_FLAGS(Anchors, Anchor)
Q_DECLARE_OPERATORS_FOR_FLAGS(Anchors)

// Anchors `control` to the given edges of its parent, taking the distances from where the
// control and the parent are now.
void SetAnchors(QWidget* control, Anchors anchors);
