#include "app/first_run_guide.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "characters/carrier.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/ui.h"
#include "engine/store/store.h"
#include "flow/level.h"
#include "input/mobile_input.h"
#include "kitchen/counter.h"
#include "kitchen/oven.h"
#include "kitchen/register.h"
#include "kitchen/slot.h"
#include "pizza/pizza.h"

using Platform::SceneNode;
using Platform::Vector2;
using Platform::Vector3;

namespace {

// One showing of the drag, in seconds: the finger appears on the ring, slides out, rests, and fades.
constexpr float kAppear = 0.25f;
constexpr float kSlide = 0.9f;
constexpr float kRest = 0.35f;
constexpr float kVanish = 0.3f;
constexpr float kCycle = kAppear + kSlide + kRest + kVanish;
// Where the drag starts (shares of the screen from its bottom left) and how long it is (share of the shorter side).
constexpr Vector2 kStart{0.5f, 0.3f};
constexpr float kDragShare = 0.22f;
// Sizes in shares of the screen's shorter side.
constexpr float kRingShare = 0.16f;
constexpr float kFingerShare = 0.11f;
// The text's line, in canvas units of the HUD's 1080 x 1920 screen.
constexpr float kFontSize = 64;
// How fast the whole guide fades in or out, per second.
constexpr float kFadePerSecond = 3;

float Smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

Platform::LayoutRect& Stretch(SceneNode& node) {
  auto* rect = node.AddComponent<Platform::LayoutRect>();
  rect->anchorMin = {0, 0};
  rect->anchorMax = {1, 1};
  rect->sizeOffset = {0, 0};
  return *rect;
}

// Puts a widget's centre at a screen point (pixels) with a diameter in pixels, under a full-screen canvas.
void Place(Platform::UiWidget& widget, Vector2 centre, Vector2 size) {
  auto* rect = widget.Node().Get<Platform::LayoutRect>();
  const Vector2 screen = Platform::Input::RawFrame().screenSize;
  const float scale = Platform::UiCanvas::ScaleAt(widget.Node(), screen);
  rect->anchorMin = rect->anchorMax = {0, 0};
  rect->pivot = {0.5f, 0.5f};
  rect->sizeOffset = size / scale;
  widget.Node().SetLocalPosition({centre.x / scale, centre.y / scale, 0});
}

float Horizontal(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Where the player should walk first: the nearest pizza he may take, else the oven's first rack place.
std::optional<Vector3> RackGoal(Platform::Engine& engine, Vector3 cook) {
  std::optional<Vector3> best;
  float bestDistance = std::numeric_limits<float>::infinity();
  for (const Pizza* pizza : engine.FindComponents<Pizza>())
    if (pizza->pickable && pizza->Node().ActiveInTree()) {
      const float d = Horizontal(pizza->Node().Position(), cook);
      if (d < bestDistance) {
        bestDistance = d;
        best = pizza->Node().Position();
      }
    }
  if (best) return best;
  const auto ovens = engine.FindComponents<Oven>();
  if (ovens.empty()) return std::nullopt;
  const SceneNode& oven = ovens.front()->Node();
  return oven.Position() + oven.Forward() * 2.0f;
}

// Where a carried pizza goes: the nearest station.
std::optional<Vector3> StationGoal(Vector3 cook) {
  if (!Counter::manager) return std::nullopt;
  std::optional<Vector3> best;
  float bestDistance = std::numeric_limits<float>::infinity();
  for (const auto& slot : Counter::manager->slots)
    if (slot) {
      const float d = Horizontal(slot->position(), cook);
      if (d < bestDistance) {
        bestDistance = d;
        best = slot->position();
      }
    }
  return best;
}

}  // namespace

namespace FirstRunGuide {

Step StepFor(const Facts& facts) {
  if (facts.level != 1 || !facts.playing || facts.deliveredEver || facts.putAccepted) return Step::Hidden;
  return facts.carrying ? Step::ToStation : Step::ToRack;
}

Vector2 DragTowards(Vector3 from, Vector3 to, float length) {
  const Vector2 way{to.x - from.x, to.z - from.z};
  const float distance = std::hypot(way.x, way.y);
  if (distance < 1e-4f) return {0, 0};
  return way * (length / distance);
}

}  // namespace FirstRunGuide

void FirstRunGuideHud::Build() {
  SceneNode& root = engine_.CreateNode("First Run Guide");
  root.AddComponent<Platform::UiCanvas>();
  Stretch(root);
  SceneNode& ring = engine_.CreateNode("Ring", &root);
  ring.AddComponent<Platform::LayoutRect>();
  auto* ringImage = ring.AddComponent<Platform::UiImage>();
  ringImage->image = "JoystickRing";
  SceneNode& finger = engine_.CreateNode("Finger", &root);
  finger.AddComponent<Platform::LayoutRect>();
  auto* fingerImage = finger.AddComponent<Platform::UiImage>();
  fingerImage->image = "Disc";
  SceneNode& line = engine_.CreateNode("Hint", &root);
  auto* lineRect = line.AddComponent<Platform::LayoutRect>();
  // Room for two lines: the longer hint is broken in two so that it fits a phone's width.
  lineRect->anchorMin = {0.05f, 0.11f};
  lineRect->anchorMax = {0.95f, 0.21f};
  lineRect->sizeOffset = {0, 0};
  auto* text = line.AddComponent<Platform::UiText>();
  text->fontSize = kFontSize;
  root_ = root;
  ring_ = *ringImage;
  finger_ = *fingerImage;
  text_ = *text;
}

FirstRunGuide::Facts FirstRunGuideHud::Gather(const Carrier* cook) {
  FirstRunGuide::Facts facts;
  const Level* level = Level::current.get();
  facts.level = level ? level->number : 0;
  facts.playing = level && level->state == Level::GameState::Playing;
  const Register* cash = Register::main.get();
  if (cash && cash->Delivered() > 0 && Platform::CurrentStore().GetInt(FirstRunGuide::kDeliveredKey, 0) != 1)
    Platform::CurrentStore().SetInt(FirstRunGuide::kDeliveredKey, 1);
  facts.deliveredEver = Platform::CurrentStore().GetInt(FirstRunGuide::kDeliveredKey, 0) == 1;
  const bool carrying = cook && cook->pizza;
  // Only a put that a station accepted empties the hands while the level is played.
  if (wasCarrying_ && !carrying && facts.playing) putAccepted_ = true;
  wasCarrying_ = carrying;
  facts.putAccepted = putAccepted_;
  facts.carrying = carrying;
  return facts;
}

void FirstRunGuideHud::Follow(float frameSeconds, bool shown) {
  if (!cook_) {
    const auto carriers = engine_.FindComponents<Carrier>();
    cook_ = carriers.empty() ? nullptr : carriers.front();
    wasCarrying_ = cook_ && cook_->pizza;
  }
  const Carrier* cook = cook_.get();
  step_ = FirstRunGuide::StepFor(Gather(cook));
  if (!cook) step_ = FirstRunGuide::Step::Hidden;
  // The finger steps aside while the player's own finger is down.
  const bool wanted = shown && step_ != FirstRunGuide::Step::Hidden && !MobileInput::touching();
  opacity_ = std::clamp(opacity_ + (wanted ? 1 : -1) * kFadePerSecond * frameSeconds, 0.0f, 1.0f);
  if (wanted) drawn_ = step_;
  if (opacity_ <= 0) {
    if (root_) root_->SetActive(false);
    clock_ = 0;
    return;
  }
  if (!root_) Build();
  root_->SetActive(true);
  clock_ += frameSeconds;
  Draw(*cook, frameSeconds);
}

void FirstRunGuideHud::Draw(const Carrier& cook, float /*frameSeconds*/) {
  const Vector2 screen = Platform::Input::RawFrame().screenSize;
  const float side = std::min(screen.x, screen.y);
  const Vector3 at = cook.Node().Position();
  const bool toStation = drawn_ == FirstRunGuide::Step::ToStation;
  const std::optional<Vector3> goal = toStation ? StationGoal(at) : RackGoal(engine_, at);
  Vector2 drag = goal ? FirstRunGuide::DragTowards(at, *goal, side * kDragShare) : Vector2(0, 0);
  if (drag == Vector2(0, 0)) drag = {0, side * kDragShare};

  const float t = std::fmod(clock_, kCycle);
  const float slide = Smooth((t - kAppear) / kSlide);
  const float visible = std::min(Smooth(t / kAppear), 1 - Smooth((t - kAppear - kSlide - kRest) / kVanish));
  const Vector2 start{screen.x * kStart.x, screen.y * kStart.y};

  ring_->color = {1, 1, 1, 0.8f * opacity_ * visible};
  Place(*ring_, start, Vector2(side * kRingShare));
  // The finger presses in as it lands and lifts at the end: a touch, not a floating dot.
  const float press = 1 - 0.15f * Smooth(t / kAppear) + 0.15f * Smooth((t - kAppear - kSlide - kRest) / kVanish);
  finger_->color = {1, 0.48f, 0.1f, 0.9f * opacity_ * visible};
  Place(*finger_, start + drag * slide, Vector2(side * kFingerShare * press));

  text_->text = toStation ? "Walk to the counter,\nthen lift your finger" : "Drag to walk to the pizzas";
  text_->color = {1, 1, 1, opacity_};
}
