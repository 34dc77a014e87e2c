/*
 * Calls frame until it returns false, then returns finish's result.
 */
#include "engine/core/frame_loop.h"

namespace Platform {

int RunFrames(bool, const std::function<bool()>& frame, const std::function<int()>& finish) {
  while (frame()) {
  }
  return finish();
}

}  // namespace Platform
