/*
 * Scans a node map's keys in order; text reads go through the same lookup.
 */
#include "platform/media/engine/EngineNode.h"

#include <mpv/client.h>

const mpv_node* NodeField(const mpv_node& map, std::string_view key) {
  if (map.format != MPV_FORMAT_NODE_MAP) return nullptr;
  const mpv_node_list& fields = *map.u.list;
  for (int i = 0; i < fields.num; ++i) {
    // Points into the map's own list, so it lasts only as long.
    if (key == fields.keys[i]) return &fields.values[i];
  }
  return nullptr;
}

QByteArray NodeText(const mpv_node& map, std::string_view key) {
  const mpv_node* field = NodeField(map, key);
  return field && field->format == MPV_FORMAT_STRING ? QByteArray(field->u.string) : QByteArray();
}
