// In a page the frames are the browser's animation frames. Without a window (a headless run under node)
// nothing needs showing, and the frames run straight through.
#include "engine/core/frame_loop.h"

#include <emscripten.h>

#include <cstdlib>

namespace Platform {
namespace {

struct Frames {
  std::function<bool()> frame;
  std::function<int()> finish;
};

void RunOneFrame(void* argument) {
  auto* frames = static_cast<Frames*>(argument);
  if (frames->frame()) return;
  emscripten_cancel_main_loop();
  std::exit(frames->finish());
}

}  // namespace

int RunFrames(bool handToHost, const std::function<bool()>& frame, const std::function<int()>& finish) {
  if (!handToHost) {
    while (frame()) {
    }
    return finish();
  }
  // Nothing on the stack outlives the call below, which hands control to the browser for good: the frames
  // keep copies of the two functions, and whatever they hold.
  static Frames frames;
  frames = {frame, finish};
  emscripten_set_main_loop_arg(&RunOneFrame, &frames, 0, /*simulate_infinite_loop=*/1);
  return 0;  // not reached
}

}  // namespace Platform
