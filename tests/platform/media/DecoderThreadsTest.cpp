/*
 * Builds track lists as libmpv node trees, without a running player, and checks whether
 * DecoderOptionsFor chooses frame threads for them. TrackList turns plain rows into an array of
 * maps, and UsesFrameThreads reads the choice back from the options returned.
 */
#include "platform/media/engine/DecoderThreads.h"

#include <gtest/gtest.h>
#include <mpv/client.h>

#include <string>
#include <vector>

namespace {

// A track list as the engine gives it: one map per track, with the fields read here.
class TrackList {
 public:
  struct Track {
    const char* type;
    int64_t width;
    int64_t height;
    double fps;  // 0: the track tells none
  };

  // The nodes hold raw pointers into this object's vectors, so the tree is built in stages: the
  // values and keys of all tracks, then the maps over them, then the nodes over the maps. An
  // address is taken only once its vector has stopped growing, as a reallocation would leave it
  // dangling.
  explicit TrackList(const std::vector<Track>& tracks) : tracks_(tracks) {
    for (const Track& track : tracks_) {
      std::vector<mpv_node> values;
      std::vector<char*> keys;
      Add(keys, values, "type", Text(track.type));
      Add(keys, values, "demux-w", Integer(track.width));
      Add(keys, values, "demux-h", Integer(track.height));
      // A track without a rate lacks the key altogether, so its map has three entries and not
      // four.
      if (track.fps > 0) Add(keys, values, "demux-fps", Double(track.fps));
      values_.push_back(std::move(values));
      keys_.push_back(std::move(keys));
    }
    for (size_t i = 0; i < tracks_.size(); ++i) {
      maps_.push_back({static_cast<int>(values_[i].size()), values_[i].data(), keys_[i].data()});
    }
    for (mpv_node_list& map : maps_) {
      mpv_node node{};
      node.format = MPV_FORMAT_NODE_MAP;
      node.u.list = &map;
      nodes_.push_back(node);
    }
    // An array has no keys, hence the null pointer.
    array_ = {static_cast<int>(nodes_.size()), nodes_.data(), nullptr};
    list_.format = MPV_FORMAT_NODE_ARRAY;
    list_.u.list = &array_;
  }
  // A copy's nodes would still point into the vectors of the original.
  TrackList(const TrackList&) = delete;
  TrackList& operator=(const TrackList&) = delete;

  // Borrowed: the node is valid only while this TrackList lives, so the list needs a name that
  // outlasts the call using it.
  const mpv_node& Node() const { return list_; }

 private:
  static mpv_node Text(const char* text) {
    mpv_node node{};
    node.format = MPV_FORMAT_STRING;
    // The node type wants a non-const pointer. The text is not copied and must outlive the list,
    // as the string literals used here do.
    node.u.string = const_cast<char*>(text);
    return node;
  }
  static mpv_node Integer(int64_t value) {
    mpv_node node{};
    node.format = MPV_FORMAT_INT64;
    node.u.int64 = value;
    return node;
  }
  static mpv_node Double(double value) {
    mpv_node node{};
    node.format = MPV_FORMAT_DOUBLE;
    node.u.double_ = value;
    return node;
  }
  // Adds to both vectors together, since libmpv pairs key i with value i.
  static void Add(std::vector<char*>& keys, std::vector<mpv_node>& values, const char* key,
                  const mpv_node& value) {
    keys.push_back(const_cast<char*>(key));
    values.push_back(value);
  }

  std::vector<Track> tracks_;
  std::vector<std::vector<mpv_node>> values_;
  std::vector<std::vector<char*>> keys_;
  std::vector<mpv_node_list> maps_;
  std::vector<mpv_node> nodes_;
  mpv_node_list array_{};
  mpv_node list_{};
};

struct Stream {
  const char* label;
  std::vector<TrackList::Track> tracks;
  bool frameThreads;
};

void PrintTo(const Stream& stream, std::ostream* out) { *out << stream.label; }

// Looks at the first option alone, so the one that sets the thread type must come first in
// DecoderOptions.
bool UsesFrameThreads(const DecoderOptions& options) {
  return std::string(options[0].value).find("frame") != std::string::npos;
}

class DecoderThreadsTest : public testing::TestWithParam<Stream> {};

TEST_P(DecoderThreadsTest, FrameThreadsOnlyForStreamsTooLargeForOneCore) {
  const TrackList tracks(GetParam().tracks);
  EXPECT_EQ(UsesFrameThreads(DecoderOptionsFor(tracks.Node())), GetParam().frameThreads);
}

// In pixels per second, full HD at 25 is about 52 million and stays without frame threads; at 50
// it is about 104 million and gets them. With no rate told, the size still decides: full HD does
// without, UHD does not. In the last row the 1280x720 track, about 46 million, outweighs the
// larger one after it.
INSTANTIATE_TEST_SUITE_P(
    Streams, DecoderThreadsTest,
    testing::Values(Stream{"sound_only", {{"audio", 0, 0, 0}}, false},
                    Stream{"sd_channel", {{"audio", 0, 0, 0}, {"video", 720, 576, 25}}, false},
                    Stream{"full_hd_at_25", {{"video", 1920, 1080, 25}}, false},
                    Stream{"full_hd_at_50", {{"video", 1920, 1080, 50}}, true},
                    Stream{"full_hd_telling_no_rate", {{"video", 1920, 1080, 0}}, false},
                    Stream{"uhd_at_50", {{"video", 3840, 2160, 50}, {"audio", 0, 0, 0}}, true},
                    Stream{"uhd_telling_no_rate", {{"video", 3840, 2160, 0}}, true},
                    Stream{"the_first_video_track_counts",
                           {{"video", 1280, 720, 50}, {"video", 3840, 2160, 50}},
                           false}),
    [](const testing::TestParamInfo<Stream>& info) { return info.param.label; });

TEST(DecoderThreadsListTest, AListThatIsNoneGetsSliceThreads) {
  // A zeroed node has the format MPV_FORMAT_NONE, so there is no array to walk and no track to
  // judge.
  const mpv_node none{};
  EXPECT_FALSE(UsesFrameThreads(DecoderOptionsFor(none)));
}

}  // namespace
