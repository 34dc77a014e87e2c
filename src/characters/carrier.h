#pragma once
#include "engine/animation/ik.h"
#include "engine/animation/tween.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_node.h"

class Player;
class Pizza;
class Slot;

// The cook's hands: takes a pickable pizza it walks into, keeps it level, and on the input's action puts it
// onto the slot straight ahead, or wiggles it when the slot refuses.
class Carrier : public Platform::Component {
 public:
  PLATFORM_COMPONENT_NAME("Carrier")
  enum class Hands { Up = 0, Down = 1 };

  // The hold point; a taken pizza becomes its child.
  Platform::Ref<Platform::SceneNode> handler;
  Platform::Ref<Player> player;
  Platform::Ref<Platform::ArmIK> left;
  Platform::Ref<Platform::ArmIK> right;
  Platform::Ref<Pizza> pizza;
  int pizzaLayer = -1;

  // Animates both arms to pose h over 0.25 s.
  void Move(Hands h);
  // The slot a put would try now: the one straight ahead within reach, or nullptr.
  Slot* SlotAhead() const;

  // Puts that found no slot ahead, and puts that a slot refused, since creation: what the screen's cues tell
  // apart (they change nothing in the game).
  int putsWithNothingAhead = 0;
  int putsRefused = 0;

 protected:
  void OnCreated() override;
  void OnFrame() override;
  void OnTriggerContact(Platform::Collider& other) override;

 private:
  Platform::Tween tweenerLeft;
  Platform::Tween tweenerRight;
};
