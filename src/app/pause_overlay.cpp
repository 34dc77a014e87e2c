/*
 * Acts only when the pause begins or ends: Follow builds the overlay's nodes on the first paused
 * frame, destroys them on the first frame after, and does nothing in between. shown_ tells it
 * which of the two changes is due. hidden_ carries the HUD parts switched off at the start over to
 * the restore at the end.
 */
#include "app/pause_overlay.h"

#include "engine/core/engine.h"
#include "engine/render/ui.h"
#include "flow/ui.h"

using Platform::LayoutRect;
using Platform::SceneNode;
using Platform::Vector2;

namespace {
LayoutRect& Stretch(SceneNode& node, Vector2 anchorMin, Vector2 anchorMax) {
  auto* rect = node.AddComponent<LayoutRect>();
  rect->anchorMin = anchorMin;
  rect->anchorMax = anchorMax;
  rect->sizeOffset = {0, 0};
  return *rect;
}
}  // namespace

void PauseOverlay::HideLevelOverlay() {
  const UI* hud = UI::appearance.get();
  if (!hud) return;
  const Platform::Component* parts[] = {hud->message.get(), hud->button.get(), hud->buttonImg.get()};
  for (const Platform::Component* part : parts)
    if (part && part->Node().ActiveFlag()) {
      // Only parts found active are remembered, so the restore cannot switch on one that was
      // already off.
      part->Node().SetActive(false);
      hidden_.emplace_back(part->Node());
    }
}

void PauseOverlay::RestoreLevelOverlay() {
  // A part that went away during the pause leaves an empty reference, which is skipped.
  for (const auto& node : hidden_)
    if (node) node->SetActive(true);
  hidden_.clear();
}

void PauseOverlay::Follow(bool paused) {
  if (paused && !shown_) {
    HideLevelOverlay();
    SceneNode& root = engine_.CreateNode("Pause Overlay");
    // Laid out for a 1080 x 1920 screen, like the HUD, and scaled to the window's.
    root.AddComponent<Platform::UiCanvas>();
    Stretch(root, {0, 0}, {1, 1});
    root.AddComponent<Platform::UiImage>()->color = {0, 0, 0, 0.55f};
    SceneNode& message = engine_.CreateNode("Message", &root);
    Stretch(message, {0.05f, 0.45f}, {0.95f, 0.55f});
    auto* text = message.AddComponent<Platform::UiText>();
    text->text = kText;
    text->fontSize = 76;
    shown_ = root;
  } else if (!paused && shown_) {
    // Hidden at once; the node itself goes at the end of the next frame that runs.
    shown_->SetActive(false);
    engine_.Destroy(*shown_);
    shown_.reset();
    RestoreLevelOverlay();
  }
}
