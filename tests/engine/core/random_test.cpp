#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace {

std::vector<float> GameDraws(bool cosmeticInBetween) {
  Platform::Random::Seed(42);
  Platform::CosmeticRandom().Seed(7);
  std::vector<float> out;
  for (int i = 0; i < 20; ++i) {
    out.push_back(Platform::Random::Value());
    out.push_back(static_cast<float>(Platform::Random::Range(0, 100)));
    if (cosmeticInBetween) {
      Platform::CosmeticRandom().Value();
      Platform::CosmeticRandom().Range(0, 5);
      Platform::CosmeticRandom().InsideUnitCircle();
    }
  }
  return out;
}

TEST(RandomTest, CosmeticDrawsLeaveTheGamesSequenceAlone) {
  EXPECT_EQ(GameDraws(false), GameDraws(true));

  Platform::RandomStream a(3), b(3);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a.Value(), b.Value()) << "a stream is reproducible from its seed";
}

}  // namespace

namespace {

// Integer draws are the game's own, not the standard library's: on GNU libstdc++ (this build's) they must be
// exactly what its uniform_int_distribution drew, which every recording so far was made with, and the web
// build's libc++ draws another way. Ranges small and large, even, odd, negative and near the widest.
TEST(RandomTest, IntegerDrawsMatchWhatLibstdcxxDrewForEveryRange) {
  const std::pair<int, int> ranges[] = {{0, 1},
                                        {0, 2},
                                        {0, 3},
                                        {-5, 5},
                                        {7, 100},
                                        {0, 1000003},
                                        {-1000000, 1},
                                        {0, 1 << 30},
                                        {-(1 << 30), (1 << 30) + 12345},
                                        {INT32_MIN, INT32_MAX}};
  for (const auto& [min, max] : ranges) {
    SCOPED_TRACE(testing::Message() << min << ".." << max);
    Platform::RandomStream ours(99);
    std::mt19937 theirs(99);
    for (int i = 0; i < 2000; ++i) {
      const int drawn = ours.Range(min, max);
      ASSERT_EQ(drawn, std::uniform_int_distribution<int>(min, max - 1)(theirs)) << "draw " << i;
      ASSERT_GE(drawn, min);
      ASSERT_LT(drawn, max);
    }
    // Both took as many numbers from the source.
    EXPECT_EQ(ours.Value(), static_cast<float>(static_cast<double>(theirs()) / UINT32_MAX));
  }
}

}  // namespace
