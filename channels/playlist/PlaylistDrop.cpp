#include "channels/playlist/PlaylistDrop.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

#include "channels/list/ValueListEditor.h"
#include "channels/playlist/PlaylistImport.h"
#include "platform/forms/BusyScope.h"
#include "platform/streams/AddressParts.h"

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
  // The text is held here: the lines are views into it.
  const QString text = data.text();
  for (const QStringView line : QStringView(text).tokenize(u'\n')) {
    const QString address = line.trimmed().toString();
    if (IsNetworkAddress(address) || IsFileUrl(address) || address.startsWith(u'/'))
      addresses.append(address);
  }
  return addresses;
}

void ImportLater(TValueListEditor* list, const QStringList& addresses) {
  // The drop is over for its source before a fetch or a message makes the user wait.
  QMetaObject::invokeMethod(
      list,
      [list = QPointer(list), addresses] {
        if (list) ImportDropped(*list, addresses);
      },
      Qt::QueuedConnection);
}

class DropFilter : public QObject {
 public:
  explicit DropFilter(TValueListEditor* list) : QObject(list), list_(list) {}

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
    auto* drop = static_cast<QDropEvent*>(event);
    // While a connection or a fetch is waited for, a drop is input like any other: not taken.
    const QStringList addresses =
        BusyScope::Active() ? QStringList() : DroppedAddresses(*drop->mimeData());
    if (addresses.isEmpty()) {
      drop->ignore();
      return true;
    }
    drop->acceptProposedAction();
    if (type == QEvent::Drop) ImportLater(list_, addresses);
    return true;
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
