#include "foundation/random.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "engine/core/format.h"
#include "engine/core/log.h"

namespace Utility::Random {

float Randomly::value() { return Platform::Random::Value(); }

bool Randomly::boolean() { return Platform::Random::Value() < 0.5f; }

int Randomly::sign() { return Platform::Random::Value() < 0.5f ? -1 : 1; }

bool Randomly::Maybe(float prob) { return Platform::Random::Value() < std::clamp(prob, 0.0f, 1.0f); }

namespace RandomExtensions::detail {
namespace {

[[noreturn]] void ReportInconsistency(float draw, float sum, std::size_t weightsAdded) {
  const std::string line = fmt::format("RandomPick inconsistency: {0}/{1} -> {2}", Platform::FormatNumber(draw),
                                       Platform::FormatNumber(sum), weightsAdded);
  Platform::Log::Error(line);
  throw std::out_of_range(line);
}

}  // namespace

std::size_t WeightedIndex(std::span<const float> frequencies) {
  const auto total = static_cast<float>(std::accumulate(frequencies.begin(), frequencies.end(), 0.0));
  const float draw = Platform::Random::Range(0.0f, total);
  // The running sum is single precision, so it can end just below a draw near the double-precision total; the walk
  // then stops at the last weight instead of reading past it.
  float sum = 0;
  std::size_t weightsAdded = 0;
  while (draw > sum) {
    if (weightsAdded == frequencies.size()) ReportInconsistency(draw, sum, weightsAdded + 1);
    sum += frequencies[weightsAdded++];
  }
  if (weightsAdded == 0) ReportInconsistency(draw, sum, 0);
  return weightsAdded - 1;
}

}  // namespace RandomExtensions::detail

}  // namespace Utility::Random
