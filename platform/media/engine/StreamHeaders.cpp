#include "platform/media/engine/StreamHeaders.h"

namespace {

// The engine splits its list of header fields at commas that no backslash precedes, and drops
// that backslash. A field's own trailing backslash would hide the comma after it, so it gets a
// space, which HTTP does not count as part of the value.
QByteArray FieldListEntry(const HeaderField& field) {
  QByteArray entry = field.name + ": " + field.value;
  entry.replace(',', "\\,");
  if (entry.endsWith('\\')) entry += ' ';
  return entry;
}

}  // namespace

FileOptions HeaderFieldOptions(const StreamAddress& address) {
  FileOptions options;
  if (!address.userAgent.isEmpty()) options.append(FileOption{"user-agent", address.userAgent});
  if (!address.referrer.isEmpty()) options.append(FileOption{"referrer", address.referrer});
  if (address.otherFields.isEmpty()) return options;
  QByteArrayList entries;
  for (const HeaderField& field : address.otherFields) entries.append(FieldListEntry(field));
  options.append(FileOption{"http-header-fields", entries.join(',')});
  return options;
}
