#include "pizza/slice.h"

#include "engine/core/scene_node.h"

namespace {

// Strength of the highlight when a flash starts, and how long it holds before fading.
constexpr float kFlashAlpha = 0.9f;
constexpr float kFlashHold = 0.1f;

}  // namespace

void Slice::SetActive(bool a) {
  _isActive = a;
  ShowSlice(a);
  ShowSlot(!a);
}

void Slice::Toggle() { SetActive(!_isActive); }

void Slice::ShowSlot(bool a) { slot->Node().SetActive(a); }

void Slice::ShowSlice(bool a) { slice->Node().SetActive(a); }

void Slice::Overlap(bool o) {
  // Killing runs the old flash's kill callback, which puts the normal material back at once.
  overlay.Kill();
  if (!o || !overlap) return;  // without a highlight material the slices do not flash

  slice->SetSharedMaterial(overlap);
  overlap->SetFloat(kIndicatorAlpha, kFlashAlpha);
  const std::shared_ptr<Platform::Material> material = overlap;
  auto restore = [this] { UseNormal(); };
  // Bound to this slice: once the pizza is destroyed the flash stops silently, without calling back.
  overlay = Platform::Tweens::FloatTo([material] { return material->GetFloat(kIndicatorAlpha); },
                                      [material](float alpha) { material->SetFloat(kIndicatorAlpha, alpha); }, 0,
                                      overlapDecay, *this)
                .SetDelay(kFlashHold)
                .OnComplete(restore)
                .OnKill(restore);
}

void Slice::UseNormal() {
  if (slice) slice->SetSharedMaterial(normal);
}
