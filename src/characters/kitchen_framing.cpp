#include "characters/kitchen_framing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "characters/follower.h"
#include "engine/core/input_frame.h"
#include "engine/core/scene_node.h"
#include "engine/render/render.h"
#include "engine/render/ui.h"
#include "kitchen/counter.h"
#include "kitchen/oven.h"
#include "kitchen/register.h"
#include "kitchen/slot.h"

using Platform::Vector2;
using Platform::Vector3;

namespace {

// One rack place further out from the oven (as the bake slides its pizzas), and what a place holds around it.
constexpr float kRackStep = 2;
constexpr Vector3 kRackPlaceLow{-0.65f, -1.0f, -1.0f};
constexpr Vector3 kRackPlaceHigh{0.65f, 0.15f, 1.0f};
// A station from the counter top: its plate, the counter's front below it and a pizza box on it.
constexpr Vector3 kStationLow{-0.7f, -1.0f, -1.0f};
constexpr Vector3 kStationHigh{0.7f, 0.4f, 1.0f};

// The local half extents of a renderer's mesh.
Vector3 HalfExtents(const Platform::Mesh& mesh) {
  using Shape = Platform::Mesh::Shape;
  switch (mesh.shape) {
    case Shape::Box:
      return mesh.size * 0.5f;
    case Shape::Plane:
      return {mesh.size.x * 0.5f, 0, mesh.size.z * 0.5f};
    case Shape::Quad:
      return {mesh.size.x * 0.5f, mesh.size.y * 0.5f, 0};
    case Shape::Sphere:
      return Vector3(mesh.radius);
    case Shape::Cylinder:
    case Shape::Capsule:
    case Shape::Wedge:
      return {mesh.radius, mesh.height * 0.5f, mesh.radius};
  }
  return Vector3(0);
}

void Grow(KitchenFraming::Box& box, Vector3 p) {
  box.min = glm::min(box.min, p);
  box.max = glm::max(box.max, p);
}

// The world box round every renderer under node, leaving out the child named skip.
void AddRenderers(const Platform::SceneNode& node, const char* skip, std::vector<KitchenFraming::Box>& out) {
  if (!node.ActiveInTree()) return;
  if (const auto* renderer = node.Get<Platform::MeshRenderer>()) {
    const Vector3 h = HalfExtents(renderer->mesh);
    KitchenFraming::Box box{Vector3(std::numeric_limits<float>::infinity()),
                            Vector3(-std::numeric_limits<float>::infinity())};
    for (int corner = 0; corner < 8; ++corner)
      Grow(box, node.LocalToWorldPoint({corner & 1 ? h.x : -h.x, corner & 2 ? h.y : -h.y, corner & 4 ? h.z : -h.z}));
    out.push_back(box);
  }
  for (const Platform::SceneNode* child : node.Children())
    if (!skip || child->Name() != skip) AddRenderers(*child, skip, out);
}

}  // namespace

void KitchenFraming::OnCreated() {
  follower = Node().Get<Follower>();
  camera = Node().Get<Platform::Camera>();
}

std::vector<KitchenFraming::Box> KitchenFraming::PlayArea() const {
  std::vector<Box> boxes;
  if (const Oven* baker = oven.get()) {
    const Platform::SceneNode& node = baker->Node();
    AddRenderers(node, "Rack", boxes);
    for (int i = 1; i <= baker->capacity; ++i) {
      const Vector3 place = node.Position() + node.Forward() * (kRackStep * static_cast<float>(i));
      boxes.push_back({place + kRackPlaceLow, place + kRackPlaceHigh});
    }
    if (const Slot* bin = baker->dumpster.get()) AddRenderers(bin->Node(), nullptr, boxes);
  }
  if (const Register* till = Register::main.get()) AddRenderers(till->Node(), nullptr, boxes);
  if (Counter::manager)
    for (const auto& slot : Counter::manager->slots)
      if (slot) {
        const Vector3 at = slot->position();
        boxes.push_back({at + kStationLow, at + kStationHigh});
        // The first customer waits on the far side, along +x, standing on the floor below the counter top.
        boxes.push_back({at + Vector3(kStationHigh.x, kStationLow.y, -0.5f),
                         at + Vector3(queueReach, kStationLow.y + queueHeight, 0.5f)});
      }
  return boxes;
}

Vector3 KitchenFraming::Frame(const std::vector<Box>& boxes, Vector3 forward, Vector3 up, Vector3 right,
                              float fieldOfView, float aspect, float bottom, float top, float left, float rightShare) {
  // A point p is in the band when, seen from c, (p - c).up / (p - c).forward lies between kLow and kHigh (and the
  // same across with right): each bound is linear in c, so the nearest camera that holds every point follows
  // from the extreme points alone. In the camera's own axes c = (a, b, depth along forward).
  const float tanV = std::tan(glm::radians(fieldOfView) * 0.5f);
  const float tanH = tanV * aspect;
  const float kLow = (2 * bottom - 1) * tanV, kHigh = (2 * top - 1) * tanV;
  const float kLeft = (2 * left - 1) * tanH, kRight = (2 * rightShare - 1) * tanH;
  float aboveHigh = -std::numeric_limits<float>::infinity(), belowLow = std::numeric_limits<float>::infinity();
  float pastRight = -std::numeric_limits<float>::infinity(), beforeLeft = std::numeric_limits<float>::infinity();
  for (const Box& box : boxes)
    for (int corner = 0; corner < 8; ++corner) {
      const Vector3 p{corner & 1 ? box.max.x : box.min.x, corner & 2 ? box.max.y : box.min.y,
                      corner & 4 ? box.max.z : box.min.z};
      const float u = glm::dot(p, up), f = glm::dot(p, forward), r = glm::dot(p, right);
      aboveHigh = std::max(aboveHigh, u - kHigh * f);
      belowLow = std::min(belowLow, u - kLow * f);
      pastRight = std::max(pastRight, r - kRight * f);
      beforeLeft = std::min(beforeLeft, r - kLeft * f);
    }
  // b - kHigh c >= aboveHigh and b - kLow c <= belowLow, likewise across: the largest c that both allow.
  const float depth = std::min((belowLow - aboveHigh) / (kHigh - kLow), (beforeLeft - pastRight) / (kRight - kLeft));
  // The spare room of the looser direction is shared evenly on both sides.
  const float b = 0.5f * ((aboveHigh + kHigh * depth) + (belowLow + kLow * depth));
  const float a = 0.5f * ((pastRight + kRight * depth) + (beforeLeft + kLeft * depth));
  return right * a + up * b + forward * depth;
}

void KitchenFraming::Solve(Vector2 screen) {
  const Platform::Camera* lens = camera.get();
  const std::vector<Box> boxes = PlayArea();
  if (!lens || boxes.empty() || screen.x <= 0 || screen.y <= 0) return;
  const float scale = hud ? hud->ScaleFor(screen) : 1;
  const float top = 1 - std::clamp(hudTop * scale / screen.y, 0.0f, std::clamp(hudTopShare, 0.0f, 0.5f));
  const float bottom = std::clamp(hudBottom * scale / screen.y, 0.0f, 0.5f);
  const Platform::SceneNode& node = Node();
  aim_ = Frame(boxes, node.Forward(), node.Up(), node.Right(), lens->fieldOfView, screen.x / screen.y, bottom, top,
               sideMargin, 1 - sideMargin);
  areaNear_ = std::numeric_limits<float>::infinity();
  areaFar_ = -std::numeric_limits<float>::infinity();
  for (const Box& box : boxes) {
    areaNear_ = std::min(areaNear_, box.min.z);
    areaFar_ = std::max(areaFar_, box.max.z);
  }
  solvedFor_ = screen;
}

void KitchenFraming::OnFrame() {
  Follower* follow = follower.get();
  if (!follow || !follow->config) return;
  const Vector2 screen = Platform::Input::RawFrame().screenSize;
  const bool first = !solved_;
  if (first || screen != solvedFor_) Solve(screen);
  if (solvedFor_ != screen) return;
  solved_ = true;
  const Platform::SceneNode* target = follow->followTarget.get();
  if (!target) return;
  // Along the counter the aim stays put while the cook is within the framed area and moves with him beyond it.
  const Vector3 cook = target->Position();
  const float beyond = cook.z - std::clamp(cook.z, areaNear_, areaFar_);
  const Vector3 goal = aim_ + Vector3(0, 0, beyond);
  follow->positionOffset = goal - cook - follow->config->positionOffset;
  Platform::SceneNode& node = Node();
  // The follower does not move the camera across the kitchen; its place across is set here.
  Vector3 at = node.Position();
  at.x = goal.x;
  if (first) at = goal;  // the level opens framed, without a glide from where the scene put the camera
  node.SetPosition(at);
}
