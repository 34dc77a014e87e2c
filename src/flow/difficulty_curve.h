#pragma once
// A level's parameters from its number, through logarithmic curves.
namespace DifficultyCurve {

// The five values for level number L (single-precision arithmetic throughout).
struct Values {
  int ovenCapacity, slotCount, targetPizza;
  float ovenTimer, matchProb;
};
Values For(float level);
// The highest level number whose oven still bakes at a positive interval: past it a level has no meaningful
// pace and cannot be won, so it is not offered.
int MaxPlayableLevel();

}  // namespace DifficultyCurve
