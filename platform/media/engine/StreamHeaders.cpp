#include "platform/media/engine/StreamHeaders.h"

#include <mpv/client.h>

#include <vector>

namespace {

void SetStringProperty(mpv_handle* handle, const char* name, const QByteArray& value) {
  const char* text = value.constData();
  mpv_set_property_async(handle, 0, name, MPV_FORMAT_STRING, &text);
}

void SetFieldList(mpv_handle* handle, const QList<HeaderField>& fields) {
  std::vector<QByteArray> lines;
  lines.reserve(static_cast<std::size_t>(fields.size()));
  for (const HeaderField& field : fields) lines.push_back(field.name + ": " + field.value);
  std::vector<mpv_node> values(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    values[i].format = MPV_FORMAT_STRING;
    values[i].u.string = lines[i].data();
  }
  mpv_node_list list{static_cast<int>(values.size()), values.data(), nullptr};
  mpv_node node{};
  node.format = MPV_FORMAT_NODE_ARRAY;
  node.u.list = &list;
  mpv_set_property_async(handle, 0, "http-header-fields", MPV_FORMAT_NODE, &node);
}

}  // namespace

QByteArray EngineUserAgent(mpv_handle* handle) {
  char* value = mpv_get_property_string(handle, "user-agent");
  QByteArray text(value);
  mpv_free(value);
  return text;
}

void SetHeaderFields(mpv_handle* handle, const StreamAddress& address,
                     const QByteArray& engineUserAgent) {
  SetStringProperty(handle, "user-agent",
                    address.userAgent.isEmpty() ? engineUserAgent : address.userAgent);
  SetStringProperty(handle, "referrer", address.referrer);
  SetFieldList(handle, address.otherFields);
}
