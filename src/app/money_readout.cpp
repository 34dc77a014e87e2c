/*
 * Draws the balance as a label and a bar, both from one eased value, shownMoney_. Follow is called
 * for each frame: it reads the register, moves shownMoney_ towards it and derives the text, the
 * colours and the fill from that value, so they change in step. The nodes are built when they are
 * first shown.
 */
#include "app/money_readout.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/format.h"
#include "engine/render/ui.h"
#include "kitchen/register.h"

using Platform::Color;
using Platform::SceneNode;
using Platform::Vector2;

namespace {

// Laid out for the HUD's 1080 x 1920 screen: a row under the progress bar, at the day label's left edge.
constexpr float kLeft = 48;
constexpr float kTop = -214;
constexpr float kFontSize = 66;
constexpr Vector2 kLabelSize{300, 84};
constexpr Vector2 kBarSize{300, 26};
constexpr float kBarGap = 24;
// The room shown by a full bar, above the losing line.
constexpr float kFullRoom = 40;
constexpr float kDangerRoom = 10;
// A change counts towards its value at this share of the gap a second, and never slower than kMinRate.
constexpr float kEasePerSecond = 8;
constexpr float kMinRate = 12;
// The label swells by this much on a change and settles in kPunchSeconds.
constexpr float kPunchScale = 0.3f;
constexpr float kPunchSeconds = 0.35f;

Platform::LayoutRect& Place(SceneNode& node, Vector2 anchor, Vector2 pivot, Vector2 size) {
  auto* rect = node.AddComponent<Platform::LayoutRect>();
  rect->anchorMin = anchor;
  rect->anchorMax = anchor;
  rect->pivot = pivot;
  rect->sizeOffset = size;
  return *rect;
}

Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

namespace MoneyReadout {

std::string Text(float money) {
  const double whole = std::round(static_cast<double>(money));
  // Rounding comes first, so the sign is that of the number written. -3.6 becomes -4, and 4 goes
  // to FormatGrouped so that the minus lands before the dollar sign: -$4.
  if (whole < 0) return fmt::format("-${0}", Platform::FormatGrouped(-whole));
  return fmt::format("${0}", Platform::FormatGrouped(whole));
}

float Room(float money) { return std::clamp((money - Register::kFailBalance) / kFullRoom, 0.0f, 1.0f); }

Color ColorFor(float money) {
  const Color calm{1, 1, 1, 1};
  const Color amber{1, 0.78f, 0.25f, 1};
  const Color red{1, 0.27f, 0.22f, 1};
  if (money >= 0) return calm;
  const float room = money - Register::kFailBalance;
  // Being below 0 with more than kDangerRoom left means that -kFailBalance is above kDangerRoom
  // too, so the divisor in the mix below is positive.
  if (room <= kDangerRoom) return red;
  // From amber just below 0 to red at the danger line.
  return Mix(red, amber, std::clamp((room - kDangerRoom) / (-Register::kFailBalance - kDangerRoom), 0.0f, 1.0f));
}

}  // namespace MoneyReadout

void MoneyHud::Build() {
  SceneNode& root = engine_.CreateNode("Money Readout");
  root.AddComponent<Platform::UiCanvas>();
  auto* whole = root.AddComponent<Platform::LayoutRect>();
  whole->anchorMin = {0, 0};
  whole->anchorMax = {1, 1};
  whole->sizeOffset = {0, 0};

  SceneNode& label = engine_.CreateNode("Money", &root);
  label.SetLocalPosition({kLeft, kTop, 0});
  Place(label, {0, 1}, {0, 1}, kLabelSize);
  auto* text = label.AddComponent<Platform::UiText>();
  text->fontSize = kFontSize;
  text->alignment = {0, 0.5f};

  SceneNode& bar = engine_.CreateNode("Room", &root);
  // Centres the bar on the label's height: half of 84 - 26 is 29, so y is -214 - 29 = -243.
  bar.SetLocalPosition({kLeft + kLabelSize.x + kBarGap, kTop - (kLabelSize.y - kBarSize.y) / 2, 0});
  Place(bar, {0, 1}, {0, 1}, kBarSize);
  auto* back = bar.AddComponent<Platform::UiImage>();
  back->color = {0, 0, 0, 0.35f};
  back->cornerRadius = kBarSize.y / 2;
  SceneNode& fill = engine_.CreateNode("Fill", &bar);
  auto* fillRect = fill.AddComponent<Platform::LayoutRect>();
  fillRect->anchorMin = {0, 0};
  fillRect->anchorMax = {1, 1};
  fillRect->sizeOffset = {0, 0};
  auto* fillImage = fill.AddComponent<Platform::UiImage>();
  fillImage->cornerRadius = kBarSize.y / 2;

  root_ = root;
  labelNode_ = label;
  label_ = *text;
  fill_ = *fillImage;
  known_ = false;
}

void MoneyHud::Follow(float frameSeconds, bool shown) {
  const Register* cash = Register::main.get();
  if (!cash || !shown) {
    if (root_) root_->SetActive(false);
    // Merely hiding keeps known_, so a change made meanwhile is counted through when the readout
    // returns; losing the register drops it, so the next balance appears at once.
    if (!cash) known_ = false;
    return;
  }
  if (!root_) Build();
  root_->SetActive(true);
  const float money = cash->Money();
  if (!known_) {
    // A new level starts from its balance at once.
    shownMoney_ = target_ = money;
    known_ = true;
  } else if (money != target_) {
    target_ = money;
    punch_ = kPunchSeconds;
  }
  const float gap = target_ - shownMoney_;
  // At 60 frames a second a gap of 10 closes by 80 / 60 = 1.33 in a frame, a gap of 1 by the
  // minimum 12 / 60 = 0.2. The next line lands on the target once the step covers the gap, so the
  // value never overshoots.
  const float step = std::max(std::abs(gap) * kEasePerSecond, kMinRate) * frameSeconds;
  shownMoney_ = std::abs(gap) <= step ? target_ : shownMoney_ + std::copysign(step, gap);
  punch_ = std::max(0.0f, punch_ - frameSeconds);

  label_->text = MoneyReadout::Text(shownMoney_);
  const Color colour = MoneyReadout::ColorFor(shownMoney_);
  label_->color = colour;
  // punch_ runs from kPunchSeconds down to 0, so the sine rises from 0 to 1 and falls back: the
  // scale starts at 1, peaks at 1.3 half way and ends at 1 without a jump.
  const float swell = 1 + kPunchScale * std::sin(punch_ / kPunchSeconds * 3.14159265f);
  labelNode_->SetLocalScale({swell, swell, 1});
  fill_->SetFillAmount(MoneyReadout::Room(shownMoney_));
  // ColorFor gives white from 0 up; the bar is green there and shares the label's colour below 0.
  fill_->color = shownMoney_ >= 0 ? Color{0.31f, 0.78f, 0.13f, 1} : colour;
}
