#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "support/streaming/PlaybackWindow.h"
#include "support/streaming/TestMedia.h"

namespace {

// The mean step in grey between each line of the picture and the next. Vertical bars make none,
// however they move; the same bars woven from two moments make one at every edge, on every
// other line.
double MeanStepBetweenLines(const QImage& picture) {
  const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
  double steps = 0;
  for (int y = 0; y + 1 < grey.height(); ++y) {
    const uchar* line = grey.constScanLine(y);
    const uchar* next = grey.constScanLine(y + 1);
    for (int x = 0; x < grey.width(); ++x) steps += std::abs(line[x] - next[x]);
  }
  return steps / (static_cast<double>(grey.width()) * (grey.height() - 1));
}

struct Clip {
  const char* label;
  QString (*make)();
  bool interlaced;
};

void PrintTo(const Clip& clip, std::ostream* out) { *out << clip.label; }

class DeinterlaceTest : public testing::TestWithParam<Clip> {
 protected:
  // The middle of the picture, away from the edges of the video area.
  QImage Middle() {
    const QImage area = window_.VideoArea();
    return area.copy(area.width() / 8, area.height() / 8, area.width() * 3 / 4,
                     area.height() * 3 / 4);
  }
  double Engine(const char* property) {
    return EngineNumber(GraphBuilder.Get(), property).value_or(-1);
  }

  PlaybackWindow window_;
};

TEST_P(DeinterlaceTest, WovenPicturesShowStraightEdgesAtFieldRateAndProgressiveOnesAreLeftAlone) {
  // The picture at its own size, line for line on the screen.
  ASSERT_TRUE(window_.ResizeBy(QSize(720, 576) - window_.Form().Panel1->size()));
  window_.Choose("Бары", GetParam().make());
  ASSERT_TRUE(window_.Advances(1.0, 8000));
  // The edges of moving bars stay straight: neighbouring lines show the same.
  EXPECT_TRUE(WaitFor([&] { return MeanStepBetweenLines(Middle()) < 5; }, 3000))
      << "mean grey step between lines " << MeanStepBetweenLines(Middle());
  EXPECT_EQ(Engine("deinterlace"), GetParam().interlaced ? 1 : 0);
  // 50 fields a second make 50 pictures; 25 progressive frames stay 25.
  const double rate = GetParam().interlaced ? 50 : 25;
  EXPECT_TRUE(WaitFor([&] { return std::abs(Engine("estimated-vf-fps") - rate) < 3; }, 3000))
      << Engine("estimated-vf-fps") << " pictures a second";
}

INSTANTIATE_TEST_SUITE_P(Bars, DeinterlaceTest,
                         testing::Values(Clip{"woven_576i", testmedia::WovenInterlacedClip, true},
                                         Clip{"progressive_twin", testmedia::ProgressiveTwinClip,
                                              false}),
                         [](const testing::TestParamInfo<Clip>& info) { return info.param.label; });

}  // namespace
