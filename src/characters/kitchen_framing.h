#pragma once
// Aims the kitchen camera at the play area for the window's shape: the oven and its rack, every station with the
// first customer of its queue, the register and the dumpster, all inside the part of the picture the HUD leaves
// free, as close as they fit. It leaves the camera's turn and its follower's smoothing alone and sets only where
// the follower aims (its position offset) and the camera's place across the kitchen, which the follower keeps.
// While the cook walks beyond the framed area along the counter the aim moves with him, so he never leaves the
// picture. It only shows: nothing in the game reads the camera.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/core/ref.h"

namespace Platform {
class Camera;
class UiCanvas;
}  // namespace Platform

class Follower;
class Oven;

class KitchenFraming : public Platform::Component {
 public:
  PLATFORM_COMPONENT_NAME("KitchenFraming")

  // The oven whose body and rack places are framed (its dumpster too).
  Platform::Ref<Oven> oven;
  // The HUD's canvas: its scale says how much of the screen the HUD's top rows cover.
  Platform::Ref<Platform::UiCanvas> hud;
  // Layout units of the HUD's canvas covered at the top and at the bottom of the screen.
  float hudTop = 300;
  float hudBottom = 0;
  // The most of the screen's height the HUD's rows may take from the picture at the top: on a wide screen the HUD
  // grows tall, and what it covers there is floor beyond the kitchen anyway.
  float hudTopShare = 0.2f;
  // Share of the screen's width left free at each side.
  float sideMargin = 0.02f;
  // How far beyond a station the first customer of its queue reaches, and how high (its order bubble).
  float queueReach = 1.9f;
  float queueHeight = 3.2f;

  // A point of the play area with what the picture must hold around it.
  struct Box {
    Platform::Vector3 min, max;
  };
  // The boxes the camera frames now.
  std::vector<Box> PlayArea() const;
  // The camera position that frames the boxes, looking along forward with the camera's up and right, a vertical
  // field of view in degrees and the screen's aspect (width / height), inside the screen band [bottom, top] of
  // heights (shares from the bottom) and [left, right] of widths.
  static Platform::Vector3 Frame(const std::vector<Box>& boxes, Platform::Vector3 forward, Platform::Vector3 up,
                                 Platform::Vector3 right, float fieldOfView, float aspect, float bottom, float top,
                                 float left, float rightShare);

 protected:
  void OnCreated() override;
  void OnFrame() override;

 private:
  void Solve(Platform::Vector2 screen);

  Platform::Ref<Follower> follower;
  Platform::Ref<Platform::Camera> camera;
  Platform::Vector2 solvedFor_{0, 0};
  Platform::Vector3 aim_{0, 0, 0};
  float areaNear_ = 0;
  float areaFar_ = 0;
  bool solved_ = false;
};
