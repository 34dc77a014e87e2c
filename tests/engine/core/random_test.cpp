#include "engine/core/random.h"

#include <gtest/gtest.h>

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
