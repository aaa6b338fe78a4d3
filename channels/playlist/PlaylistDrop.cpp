#include "channels/playlist/PlaylistDrop.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

#include "channels/list/ValueListEditor.h"
#include "channels/playlist/AddressParts.h"
#include "channels/playlist/PlaylistImport.h"

namespace {

// The addresses in a drop: the URI list's entries, local files as paths; otherwise each line
// of plain text that is a network address, a file: URL or an absolute path.
QStringList DroppedAddresses(const QMimeData& data) {
  QStringList addresses;
  if (data.hasUrls()) {
    for (const QUrl& url : data.urls())
      addresses.append(url.isLocalFile() ? url.toLocalFile() : url.toString());
    return addresses;
  }
  for (const QStringView line : QStringView(data.text()).tokenize(u'\n')) {
    const QString address = line.trimmed().toString();
    if (IsNetworkAddress(address) || address.startsWith(u"file:", Qt::CaseInsensitive) ||
        address.startsWith(u'/'))
      addresses.append(address);
  }
  return addresses;
}

class DropFilter : public QObject {
 public:
  explicit DropFilter(TValueListEditor* list) : QObject(list), list_(list) {}

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        if (DroppedAddresses(*drag->mimeData()).isEmpty()) return false;
        drag->acceptProposedAction();
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList addresses = DroppedAddresses(*drop->mimeData());
        if (addresses.isEmpty()) return false;
        drop->acceptProposedAction();
        // The drop is over for its source before a fetch or a message makes the user wait.
        QMetaObject::invokeMethod(
            list_,
            [list = QPointer(list_), addresses] {
              for (const QString& address : addresses)
                if (list) ImportDropped(*list, address);
            },
            Qt::QueuedConnection);
        return true;
      }
      default:
        return false;
    }
  }

 private:
  TValueListEditor* list_;
};

}  // namespace

void AcceptPlaylistDrops(TValueListEditor* list) {
  list->setAcceptDrops(true);
  list->viewport()->setAcceptDrops(true);
  list->viewport()->installEventFilter(new DropFilter(list));
}
