#pragma once

// Reading the nodes the engine gives its structured properties as (track lists, playlists).

#include <QByteArray>
#include <string_view>

struct mpv_node;

// A field of a node map; null when the node is no map or has no such field.
const mpv_node* NodeField(const mpv_node& map, std::string_view key);

// A text field of a node map; empty when it has none, or one of another kind.
QByteArray NodeText(const mpv_node& map, std::string_view key);
