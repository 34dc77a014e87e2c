/*
 * Keeps the scene's tree: local transforms, from which world poses are computed on demand by
 * climbing the parents, and flags cached per node for what its ancestors imply. A change of active
 * flag, resting flag or parent follows one path: note the old state, make the change, refresh the
 * cached flags downwards, then let ApplyTreeChange run the component hooks by comparing old with
 * new. Transform changes go through Assign, which ticks the shared clock only when a value
 * differs.
 */
#include "engine/core/scene_node.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <stdexcept>

#include "engine/core/rotation.h"

namespace Platform {

SceneNode::~SceneNode() = default;

void SceneNode::SetLayer(int layer) {
  if (layer < 0 || layer > 31) throw std::out_of_range("layer must be 0..31");
  layer_ = layer;
}

// Reads only the direct parent's cached flags, so those must be current already; each node is
// therefore updated before its children.
void SceneNode::RefreshTreeFlags() {
  activeInTree_ = activeSelf_ && (!parent_ || parent_->activeInTree_);
  destroyingInTree_ = destroying_ || (parent_ && parent_->destroyingInTree_);
  restingInTree_ = resting_ || (parent_ && parent_->restingInTree_);
  for (SceneNode* child : children_) child->RefreshTreeFlags();
}

void SceneNode::SetActive(bool active) {
  if (activeSelf_ == active) return;
  const bool wasActive = ActiveInTree();
  const bool wasRunning = RunsInTree();
  activeSelf_ = active;
  RefreshTreeFlags();
  ApplyTreeChange(wasActive, wasRunning);
}

void SceneNode::SetResting(bool resting) {
  if (resting_ == resting) return;
  const bool wasRunning = RunsInTree();
  resting_ = resting;
  RefreshTreeFlags();
  // Resting never alters the active state, so the current value serves as the old one too, and
  // only the enable and disable hooks can result.
  ApplyTreeChange(ActiveInTree(), wasRunning);
}

// Works on a list collected before the first hook runs, so components added by a hook do not
// disturb the loop. The new state is also read once, at the start.
void SceneNode::ApplyTreeChange(bool wasActive, bool wasRunning) {
  const bool isActive = ActiveInTree();
  const bool isRunning = RunsInTree();
  if (wasActive == isActive && wasRunning == isRunning) return;
  std::vector<Component*> affected = host_->BorrowList();
  CollectComponents(affected, /*includeInactive=*/true);
  // Creation serials are unique, so this order is total and needs no stable sort (nor its buffer).
  std::sort(affected.begin(), affected.end(), [](const Component* a, const Component* b) {
    const int oa = a->ExecutionOrder(), ob = b->ExecutionOrder();
    return oa != ob ? oa < ob : a->CreationSerial() < b->CreationSerial();
  });
  for (Component* c : affected) {
    // Nodes below that are inactive (or resting) themselves did not change (or did not start or stop running).
    bool chainActive = true, chainAwake = true;
    // The walk stops short of this node, whose own change is covered by the old and new states. If
    // this node is activated above a child that is itself inactive, the child's components are
    // skipped until that child is activated.
    for (const SceneNode* n = &c->Node(); n != this; n = n->parent_) {
      chainActive = chainActive && n->activeSelf_;
      chainAwake = chainAwake && !n->resting_;
    }
    if (!chainActive || c->destroying_) continue;
    if (isActive && !wasActive && !c->created_) {
      // Set before the hook runs, so a nested tree change inside OnCreated cannot run it a second
      // time.
      c->created_ = true;
      c->OnCreated();
    }
    // A component whose node becomes active while resting gets OnCreated above but no OnEnabled;
    // that follows on waking.
    if (chainAwake && c->created_ && c->enabled_) {
      if (isRunning && !wasRunning && c->IsRunning()) c->OnEnabled();
      if (!isRunning && wasRunning) c->OnDisabled();
    }
    // Resting alone does not get here, as the active state stays the same, so routines are kept
    // for waking.
    if (!isActive && wasActive) host_->StopRoutines(*c);
  }
  host_->ReturnList(std::move(affected));
}

// Takes one path segment per round: "a/b" looks for "a" here, then "b" under it. The first
// matching child wins with no backtracking, so a second "a" that holds the "b" is not tried. An
// empty path gives this node.
SceneNode* SceneNode::Find(std::string_view path) const {
  const SceneNode* node = this;
  while (!path.empty() && node) {
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    const SceneNode* next = nullptr;
    for (SceneNode* child : node->children_)
      if (child->name_ == head && !child->destroying_ && !child->hidden_) {
        next = child;
        break;
      }
    node = next;
  }
  return const_cast<SceneNode*>(node);
}

void SceneNode::SetParent(SceneNode* parent, bool keepWorldPose) {
  if (parent == parent_) return;
  // Starts at the new parent itself, so parenting a node to itself is refused too. A cycle would
  // leave the climbs to the root without an end.
  for (SceneNode* p = parent; p; p = p->parent_)
    if (p == this) throw std::invalid_argument("a node cannot become its own descendant");
  const bool wasActive = ActiveInTree();
  const bool wasRunning = RunsInTree();
  // The world pose has to be read while the old parent is still attached, since it is computed
  // through that parent.
  const Vector3 worldPosition = Position();
  const Quaternion worldRotation = Rotation();
  const Vector3 worldScale = WorldScale();

  auto& oldSiblings = parent_ ? parent_->children_ : host_->RootNodes();
  oldSiblings.erase(std::find(oldSiblings.begin(), oldSiblings.end(), this));
  parent_ = parent;
  (parent_ ? parent_->children_ : host_->RootNodes()).push_back(this);
  ++hierarchyClock_;
  // Called directly because the world pose can change with the parent even when the local values
  // stay equal, in which case Assign would not tick.
  Moved();
  RefreshTreeFlags();

  if (keepWorldPose) {
    Assign(localPosition_, parent_ ? parent_->WorldToLocalPoint(worldPosition) : worldPosition);
    Assign(localRotation_, parent_ ? glm::normalize(glm::inverse(parent_->Rotation()) * worldRotation) : worldRotation);
    Assign(localScale_, parent_ ? worldScale / parent_->WorldScale() : worldScale);
  }
  // Hooks run last, so they see the node under its new parent and in its final pose.
  ApplyTreeChange(wasActive, wasRunning);
}

int SceneNode::SiblingIndex() const {
  const auto& siblings = parent_ ? parent_->children_ : host_->RootNodes();
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

Vector3 SceneNode::LocalEulerAngles() const { return ToEulerDegrees(localRotation_); }
void SceneNode::SetLocalEulerAngles(Vector3 degrees) { Assign(localRotation_, FromEulerDegrees(degrees)); }

glm::mat4 SceneNode::LocalToWorld() const {
  // The rightmost factor acts first: scale, then rotation, then translation, and after that the
  // parent's matrix.
  glm::mat4 local = glm::translate(glm::mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                    glm::scale(glm::mat4(1), localScale_);
  return parent_ ? parent_->LocalToWorld() * local : local;
}

Vector3 SceneNode::Position() const { return parent_ ? parent_->LocalToWorldPoint(localPosition_) : localPosition_; }
void SceneNode::SetPosition(Vector3 position) {
  Assign(localPosition_, parent_ ? parent_->WorldToLocalPoint(position) : position);
}

Quaternion SceneNode::Rotation() const { return parent_ ? parent_->Rotation() * localRotation_ : localRotation_; }
void SceneNode::SetRotation(Quaternion rotation) {
  rotation = glm::normalize(rotation);
  Assign(localRotation_, parent_ ? glm::normalize(glm::inverse(parent_->Rotation()) * rotation) : rotation);
}

Vector3 SceneNode::EulerAngles() const { return ToEulerDegrees(Rotation()); }
void SceneNode::SetEulerAngles(Vector3 degrees) { SetRotation(FromEulerDegrees(degrees)); }

Vector3 SceneNode::WorldScale() const { return parent_ ? parent_->WorldScale() * localScale_ : localScale_; }

void SceneNode::SetPositionAndRotation(Vector3 position, Quaternion rotation) {
  SetPosition(position);
  SetRotation(rotation);
}

Vector3 SceneNode::Forward() const { return Rotation() * Vector3(0, 0, 1); }
Vector3 SceneNode::Right() const { return Rotation() * Vector3(1, 0, 0); }
Vector3 SceneNode::Up() const { return Rotation() * Vector3(0, 1, 0); }

void SceneNode::LookAt(Vector3 worldPoint, Vector3 up) { SetRotation(LookRotation(worldPoint - Position(), up)); }

Vector3 SceneNode::LocalToWorldPoint(Vector3 localPoint) const {
  return Vector3(LocalToWorld() * glm::vec4(localPoint, 1));
}
// Inverts the whole chain's matrix, so no node in it may have a scale of zero on an axis.
Vector3 SceneNode::WorldToLocalPoint(Vector3 worldPoint) const {
  return Vector3(glm::inverse(LocalToWorld()) * glm::vec4(worldPoint, 1));
}
Vector3 SceneNode::LocalToWorldDirection(Vector3 localDirection) const { return Rotation() * localDirection; }
Vector3 SceneNode::WorldToLocalDirection(Vector3 worldDirection) const {
  return glm::inverse(Rotation()) * worldDirection;
}

Component* SceneNode::AddComponent(std::unique_ptr<Component> component, bool runCreationHooks) {
  Component* c = component.get();
  c->node_ = this;
  components_.push_back(std::move(component));
  host_->Register(*c);
  if (runCreationHooks && ActiveInTree()) {
    c->created_ = true;
    c->OnCreated();
    // OnCreated may have destroyed the component or stopped it from running, so both are checked
    // again before enabling. On an inactive node none of this happens, and ApplyTreeChange creates
    // the component on first activation.
    if (!c->destroying_ && c->IsRunning()) c->OnEnabled();
  }
  return c;
}

void SceneNode::CollectComponents(std::vector<Component*>& out, bool includeInactive) const {
  if (!includeInactive && !ActiveInTree()) return;
  for (const auto& c : components_) out.push_back(c.get());
  for (SceneNode* child : children_) child->CollectComponents(out, includeInactive);
}

void SceneNode::SurviveSceneLoads() {
  SceneNode* root = this;
  while (root->parent_) root = root->parent_;
  root->survivesSceneLoads_ = true;
}

// Asks the current root, so a node moved under another tree takes on that tree's answer.
bool SceneNode::SurvivesSceneLoads() const {
  const SceneNode* root = this;
  while (root->parent_) root = root->parent_;
  return root->survivesSceneLoads_;
}

}  // namespace Platform
