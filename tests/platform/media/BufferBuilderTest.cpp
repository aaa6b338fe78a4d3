/*
 * Plays scripted streams to a BufferBuilder and checks its answer to each event: a speed when
 * playback must change, nothing when it stays as it is. The first picture starts the building at
 * reduced speed unless enough is held already, a filled cache brings back normal speed, and a
 * drained one starts the building again.
 */
#include "platform/media/engine/BufferBuilder.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// Between 1.0 and 2.0 held seconds the speed stays what it was: 1.5 while building keeps 0.9, and
// 1.2 once built keeps 1.0. Exactly 2.0 counts as built, and exactly 1.0 not yet as eaten.
constexpr BufferPlan kPlan{.buildingSpeed = 0.9, .builtSeconds = 2.0, .eatenSeconds = 1.0};

// What the stream tells the builder: its first picture, or how much its cache holds.
struct Step {
  std::optional<double> held;  // the first picture when empty
  // The answer expected; empty means no change.
  std::optional<double> speed;
};

struct Story {
  const char* label;
  std::vector<Step> steps;
};

void PrintTo(const Story& story, std::ostream* out) { *out << story.label; }

// Same value as kSame: the place in a Step tells them apart, first for the event, second for the
// answer.
constexpr std::nullopt_t kPicture = std::nullopt;
constexpr std::nullopt_t kSame = std::nullopt;

class BufferBuilderTest : public testing::TestWithParam<Story> {};

TEST_P(BufferBuilderTest, PlaysAtTheSpeedTheHeldSecondsCallFor) {
  // One builder lives through the whole story, so each answer depends on the steps before it.
  BufferBuilder builder(kPlan);
  for (size_t i = 0; i < GetParam().steps.size(); ++i) {
    const Step& step = GetParam().steps[i];
    const std::optional<double> speed =
        step.held ? builder.Held(*step.held) : builder.PictureShown();
    EXPECT_EQ(speed, step.speed) << "step " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Stories, BufferBuilderTest,
    testing::Values(Story{"nothing_changes_before_the_first_picture", {{0.1, kSame}, {0.5, kSame}}},
                    Story{"built_after_the_first_picture",
                          {{0.2, kSame}, {kPicture, 0.9}, {1.0, kSame}, {1.99, kSame}, {2.0, 1.0}}},
                    Story{"a_picture_reported_twice_counts_once",
                          {{kPicture, 0.9}, {kPicture, kSame}}},
                    Story{"a_cache_full_at_the_first_picture_needs_no_building",
                          {{2.5, kSame}, {kPicture, kSame}, {2.2, kSame}}},
                    Story{"jitter_above_the_eaten_mark_keeps_the_speed",
                          {{kPicture, 0.9}, {2.1, 1.0}, {1.2, kSame}, {1.0, kSame}, {2.4, kSame}}},
                    Story{"built_again_once_eaten",
                          {{kPicture, 0.9}, {2.0, 1.0}, {0.4, 0.9}, {1.5, kSame}, {2.0, 1.0}}}),
    [](const testing::TestParamInfo<Story>& info) { return info.param.label; });

TEST(BufferBuilderRestartTest, ANewStreamWaitsForItsFirstPictureAgain) {
  BufferBuilder builder(kPlan);
  EXPECT_EQ(builder.PictureShown(), 0.9);
  // Without this the second PictureShown would answer nothing, as a repeated picture does. After
  // it, even 0.1 held seconds change nothing until a picture comes.
  builder.Restart();
  EXPECT_EQ(builder.Held(0.1), std::nullopt);
  EXPECT_EQ(builder.PictureShown(), 0.9);
}

}  // namespace
