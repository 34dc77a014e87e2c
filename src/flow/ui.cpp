/*
 * Writes the level's values into the HUD widgets and plays the end-of-level reveal. HideElements
 * sets the starting state before the first frame; SetHeader and SetButton change only text, and
 * ShowOverlay fades the dimming layer and schedules the header and button on delays. The count and
 * target setters share one label, so each stores its number and rewrites the whole text.
 */
#include "flow/ui.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "engine/animation/tween.h"
#include "engine/core/scene_node.h"
#include "foundation/channels.h"
#include "foundation/scheduling.h"

namespace {

using Platform::Color;
using Platform::UiWidget;
using Platform::Vector3;

constexpr float kOverlayFade = 0.4f;
constexpr float kHeaderDelay = 0.25f;
constexpr float kHeaderStartScale = 0.75f;
constexpr float kHeaderGrow = 0.75f;
constexpr float kHeaderFade = 0.8f;
// The header has finished growing by then: 0.25 + 0.75 = 1.0.
constexpr float kButtonDelay = 1.0f;
constexpr float kButtonFade = 0.4f;

Platform::Tween FadeAlpha(UiWidget& widget, float alpha, float duration) {
  return Platform::Tweens::AlphaTo([&widget] { return widget.color; }, [&widget](Color c) { widget.color = c; }, alpha,
                                   duration, widget);
}

}  // namespace

void UI::progress(float value) {
  const float f = progressFill->FillAmount();
  // The step is per call, not per second: from 0.5 towards 1 the fill goes to 0.55, then 0.595.
  progressFill->SetFillAmount(f + (std::clamp(value, 0.0f, 1.0f) - f) * 0.1f);
}

void UI::level(int value) { levelLabel->text = fmt::format("Day {0}", value); }

void UI::count(int value) {
  _count = value;
  Platform::SceneNode& bar = progressContainer->Node();
  // A punch starts from the scale it finds: finish the previous one first so the bar never stays enlarged.
  Platform::Tweens::KillAll(bar, /*complete=*/true);
  Platform::Tweens::PunchScale(bar, Vector3(0.5f), 0.25f, 0, 0.5f);
  ShowCountLabel();
}

void UI::target(int value) {
  _target = value;
  ShowCountLabel();
}

void UI::ShowCountLabel() { countLabel->text = fmt::format("{0} / {1}", _count, _target); }

void UI::HideElements() {
  button->Show(false);
  message->color = Color(1, 1, 1, 0);
  overlay->color = Color(0, 0, 0, 0);
}

void UI::SetHeader(std::string header) { message->text = std::move(header); }

void UI::SetButton(std::string btn) { button->text = std::move(btn); }

void UI::ShowOverlay(float alpha) {
  using Utility::Scheduling::Schedule;
  FadeAlpha(*overlay, alpha, kOverlayFade);
  Schedule(*this, [this] { RevealHeader(); }).After(kHeaderDelay);
  // showButton is read here and again in RevealButton, so switching it off during the delay still
  // hides the image and caption.
  if (showButton) Schedule(*this, [this] { RevealButton(); }).After(kButtonDelay);
}

void UI::RevealHeader() {
  Platform::SceneNode& header = message->Node();
  header.SetLocalScale(Vector3(kHeaderStartScale));
  Platform::Tweens::KillAll(header);
  Platform::Tweens::ScaleTo(header, Vector3(1), kHeaderGrow).SetEase(Platform::Ease::OutElastic);
  FadeAlpha(*message, 1, kHeaderFade);
}

void UI::RevealButton() {
  // HideElements leaves the caption's colour alone, so its alpha is zeroed here for the fade to
  // start from nothing.
  button->color = Color(1, 1, 1, 0);
  buttonImg->Show(showButton);
  FadeAlpha(*buttonImg, 1, kButtonFade);
  button->Show(showButton);
  FadeAlpha(*button, 1, kButtonFade);
}

void UI::OnButtonPress() { Channel::Broadcast("Level.Reload"); }

// Does nothing when there is no message widget or its node carries no LayoutRect.
void UI::ApplyLayout() {
  if (!message) return;
  if (auto* rect = message->Node().Get<Platform::LayoutRect>())
    rect->sizeOffset = showButton ? Platform::Vector2(-40, -180) : Platform::Vector2(-40, -40);
}
