#pragma once
// The money on the HUD, under the day label: the balance, counting towards each change, and a small bar of how
// far it stands from the line at which the level is lost, turning red near it. It reads the level's register
// and changes nothing.
#include <string>

#include "engine/core/math_types.h"
#include "engine/core/ref.h"
#include "engine/core/scene_node.h"

namespace Platform {
class Engine;
class UiImage;
class UiText;
}  // namespace Platform

namespace MoneyReadout {
// The balance as the HUD writes it: "$12", "-$4", with group separators.
std::string Text(float money);
// How much room is left above the losing line, 0 at it (or below) and 1 at 20 money above it or more.
float Room(float money);
// The readout's colour: white with room to spare, amber below 0, red within 10 of the line.
Platform::Color ColorFor(float money);
}  // namespace MoneyReadout

class MoneyHud {
 public:
  explicit MoneyHud(Platform::Engine& engine) : engine_(engine) {}
  // Shows the register's money for this frame (hidden without a register, or when shown is false).
  void Follow(float frameSeconds, bool shown);
  // The value on show now, which eases towards the register's.
  float Shown() const { return shownMoney_; }

 private:
  void Build();

  Platform::Engine& engine_;
  Platform::Ref<Platform::SceneNode> root_;
  Platform::Ref<Platform::UiText> label_;
  Platform::Ref<Platform::UiImage> fill_;
  Platform::Ref<Platform::SceneNode> labelNode_;
  float shownMoney_ = 0;
  float target_ = 0;
  float punch_ = 0;
  bool known_ = false;
};
