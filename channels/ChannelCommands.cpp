// The Add and Delete buttons under the channel list.

#include "app/TForm1.h"
#include "channels/list/ValueListEditor.h"
#include "platform/forms/Dialogs.h"

void TForm1::Button1Click(TObject* /*Sender*/) {
  const QString address =
      InputBox(QStringLiteral("Введите адрес канала?"),
               QStringLiteral("Например: mms://live.example.com/tv"), QString());
  if (address.isEmpty()) return;
  const QString name = InputBox(QStringLiteral("Введите имя канала?"),
                                QStringLiteral("Например: Россия 24"), QString());
  if (name.isEmpty()) return;
  // The new row is neither selected nor scrolled to.
  ValueListEditor1->InsertRow(name, address, true);
}

void TForm1::Button2Click(TObject* /*Sender*/) {
  // The last remaining entry stays.
  if (ValueListEditor1->RowCount() > 2) ValueListEditor1->DeleteRow(ValueListEditor1->Row());
}
