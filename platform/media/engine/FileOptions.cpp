/*
 * Joins the options in order with commas between them: pause set to yes becomes pause=%3%yes.
 */
#include "platform/media/engine/FileOptions.h"

QByteArray FileOptionList(const FileOptions& options) {
  QByteArray list;
  for (const FileOption& option : options) {
    if (!list.isEmpty()) list += ',';
    list += option.name + "=%" + QByteArray::number(option.value.size()) + '%' + option.value;
  }
  return list;
}
