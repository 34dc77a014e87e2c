/*
 * Calls Loader::Reload once a touch has stayed still for over two seconds; lifting or moving
 * restarts the count.
 */
#include "side/reloader.h"

#include "engine/core/time.h"
#include "flow/loader.h"
#include "input/mobile_input.h"

namespace {
constexpr float kRestBeforeReload = 2;
}

void Reloader::OnFrame() {
  if (!MobileInput::touching() || MobileInput::moving()) {
    f = 0;
    return;
  }
  f += Platform::Time::FrameDuration();
  if (f > kRestBeforeReload) {
    // A touch that stays down must rest as long again before the next reload.
    f = 0;
    Loader::Reload();
  }
}
