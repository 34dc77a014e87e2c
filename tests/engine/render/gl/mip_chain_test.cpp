// The smaller levels textures are sampled from: sizes down to one texel, and means that clear texels do not darken.
#include "engine/render/gl/mip_chain.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Platform::HalveImage;
using Platform::ImageLevel;

TEST(MipChain, EachLevelHalvesDownToOneTexelEachWay) {
  struct Case {
    int width, height, halfWidth, halfHeight;
  };
  for (const Case& c : {Case{256, 128, 128, 64}, Case{5, 3, 2, 1}, Case{1, 4, 1, 2}, Case{2, 1, 1, 1}}) {
    const ImageLevel half =
        HalveImage({c.width, c.height, std::vector<std::uint8_t>(static_cast<size_t>(c.width) * c.height * 4, 9)});
    EXPECT_EQ(half.width, c.halfWidth) << c.width << " x " << c.height;
    EXPECT_EQ(half.height, c.halfHeight) << c.width << " x " << c.height;
    ASSERT_EQ(half.rgba.size(), static_cast<size_t>(c.halfWidth) * c.halfHeight * 4);
    EXPECT_EQ(half.rgba.front(), 9) << "a plain image stays plain";
  }
}

TEST(MipChain, TexelsAreTheMeanOfWhatTheyCoverWeighedByAlpha) {
  // Opaque red and opaque blue over clear black: the clear half counts for coverage only.
  const ImageLevel level{2, 2, {255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0}};
  const ImageLevel half = HalveImage(level);
  ASSERT_EQ(half.rgba.size(), 4u);
  EXPECT_EQ(half.rgba[0], 128);
  EXPECT_EQ(half.rgba[1], 0);
  EXPECT_EQ(half.rgba[2], 128);
  EXPECT_EQ(half.rgba[3], 128) << "half covered";

  const ImageLevel clear = HalveImage({2, 1, {10, 20, 30, 0, 30, 40, 50, 0}});
  EXPECT_EQ(clear.rgba, (std::vector<std::uint8_t>{20, 30, 40, 0})) << "all clear: the plain mean";
}

}  // namespace
