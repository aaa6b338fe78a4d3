#include "platform/forms/Anchors.h"

#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <algorithm>

namespace {

// Watches one parent and places its anchored children whenever its size changes. Each child
// is placed from where it stood when it was anchored, so repeated resizes do not drift.
class AnchorKeeper : public QObject {
  Q_OBJECT

 public:
  explicit AnchorKeeper(QWidget* parent) : QObject(parent), parent_(parent) {
    parent->installEventFilter(this);
  }

  static AnchorKeeper* Of(QWidget* parent) {
    auto* keeper = parent->findChild<AnchorKeeper*>(QString(), Qt::FindDirectChildrenOnly);
    return keeper != nullptr ? keeper : new AnchorKeeper(parent);
  }

  void Anchor(QWidget* control, Anchors anchors) {
    placements_.insert(control, {control, anchors, control->geometry(), parent_->size()});
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parent_ && event->type() == QEvent::Resize) PlaceAll();
    return false;
  }

 private:
  struct Placement {
    QPointer<QWidget> control;
    Anchors anchors;
    QRect designRect;
    QSize designParentSize;
  };

  // One axis: an edge anchored on the far side follows the parent's growth; anchored on both
  // sides, the control stretches instead of moving.
  static void Follow(int growth, bool nearEdge, bool farEdge, int& start, int& length) {
    if (farEdge && nearEdge) {
      length = std::max(0, length + growth);
    } else if (farEdge) {
      start += growth;
    }
  }

  void PlaceAll() {
    for (const Placement& placement : std::as_const(placements_)) {
      if (placement.control.isNull()) continue;
      const QSize growth = parent_->size() - placement.designParentSize;
      int left = placement.designRect.left();
      int top = placement.designRect.top();
      int width = placement.designRect.width();
      int height = placement.designRect.height();
      const Anchors anchors = placement.anchors;
      Follow(growth.width(), anchors.testFlag(Anchor::Left), anchors.testFlag(Anchor::Right), left,
             width);
      Follow(growth.height(), anchors.testFlag(Anchor::Top), anchors.testFlag(Anchor::Bottom), top,
             height);
      placement.control->setGeometry(left, top, width, height);
    }
  }

  QWidget* parent_;
  QHash<QWidget*, Placement> placements_;
};

}  // namespace

void SetAnchors(QWidget* control, Anchors anchors) {
  AnchorKeeper::Of(control->parentWidget())->Anchor(control, anchors);
}

#include "Anchors.moc"
