#include "engine/core/engine.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "engine/core/input_frame.h"
#include "engine/core/time.h"

namespace Platform {
namespace {

Engine* current = nullptr;

bool RunsBefore(const Component* a, const Component* b) {
  const int oa = a->ExecutionOrder(), ob = b->ExecutionOrder();
  return oa != ob ? oa < ob : a->CreationSerial() < b->CreationSerial();
}

struct Startup {
  std::string name;
  std::function<void()> operation;
};
std::vector<Startup>& StartupList() {
  static std::vector<Startup> list;
  return list;
}

}  // namespace

namespace StartupOperations {
void Register(std::string name, std::function<void()> operation) {
  for (auto& s : StartupList())
    if (s.name == name) {
      s.operation = std::move(operation);
      return;
    }
  StartupList().push_back({std::move(name), std::move(operation)});
}
void RunAll() {
  for (const auto& s : StartupList()) s.operation();
}
void Clear() { StartupList().clear(); }
}  // namespace StartupOperations

Engine::Engine() : previous_(current) {
  current = this;
  auto& clock = Time::MutableClock();
  clock = Time::Clock{};
  Input::MutableFrame() = InputFrame{};
}

Engine::Engine(Detached) : detached_(true) {}

Engine::~Engine() {
  // Teardown runs no hooks: every node goes at once and weak references read false afterwards.
  routines_.clear();
  components_.clear();
  for (auto& list : passLists_) list.clear();
  unstarted_.clear();
  roots_.clear();
  nodes_.clear();
  destroyedNow_.clear();
  systems_.clear();
  if (!detached_ && current == this) current = previous_;
}

Engine& Engine::Current() {
  if (!current) throw std::logic_error("no engine is running");
  return *current;
}

bool Engine::HasCurrent() { return current != nullptr; }

SceneNode& Engine::CreateNode(std::string name, SceneNode* parent) {
  auto node = std::unique_ptr<SceneNode>(new SceneNode(*this, *this, std::move(name)));
  SceneNode& ref = *node;
  nodes_.push_back(std::move(node));
  ref.parent_ = parent;
  (parent ? parent->children_ : roots_).push_back(&ref);
  ++SceneNode::hierarchyClock_;
  ref.RefreshTreeFlags();
  if (observer_) observer_->NodeCreated(ref);
  return ref;
}

SceneNode* Engine::Find(std::string_view path) const {
  const size_t slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (SceneNode* root : roots_)
    if (root->Name() == head && !root->IsDestroying() && !root->Hidden())
      return slash == std::string_view::npos ? root : root->Find(path.substr(slash + 1));
  return nullptr;
}

void Engine::Destroy(SceneNode& node) {
  if (node.destroying_) return;
  node.destroying_ = true;
  node.RefreshTreeFlags();
  pendingNodeDestroys_.emplace_back(node);
}

void Engine::Destroy(Component& component) {
  if (component.destroying_) return;
  component.destroying_ = true;
  pendingComponentDestroys_.emplace_back(component);
}

void Engine::DestroyImmediate(SceneNode& node) {
  // A node whose teardown is already running (itself or an ancestor) goes anyway.
  for (const SceneNode* n = &node; n; n = n->Parent())
    if (std::find(freeing_.begin(), freeing_.end(), n) != freeing_.end()) return;
  node.destroying_ = true;
  node.RefreshTreeFlags();
  FreeNode(node, /*keepUntilEndOfFrame=*/true);
}

void Engine::RunCreationHooks(const std::vector<SceneNode*>& roots) {
  std::vector<Component*> all;
  for (SceneNode* root : roots) root->CollectComponents(all, /*includeInactive=*/false);
  std::stable_sort(all.begin(), all.end(), RunsBefore);
  for (Component* c : all) {
    if (c->created_ || c->destroying_ || !c->node_->ActiveInTree()) continue;
    c->created_ = true;
    c->OnCreated();
    if (!c->destroying_ && c->IsRunning()) c->OnEnabled();
  }
}

std::vector<Component*> Engine::BorrowList() {
  if (spareLists_.empty()) return {};
  std::vector<Component*> list = std::move(spareLists_.back());
  spareLists_.pop_back();
  list.clear();
  return list;
}

size_t Engine::NextTypeSlot() {
  static size_t next = 0;
  return next++;
}

namespace {

void InsertInOrder(std::vector<Component*>& list, Component& component) {
  list.insert(std::upper_bound(list.begin(), list.end(), &component, RunsBefore), &component);
}

void EraseFrom(std::vector<Component*>& list, const Component& component) {
  auto it = std::find(list.begin(), list.end(), &component);
  if (it != list.end()) list.erase(it);
}

}  // namespace

void Engine::Register(Component& component) {
  ++componentsVersion_;
  component.serial_ = nextSerial_++;
  InsertInOrder(components_, component);
  for (auto& list : passLists_) InsertInOrder(list, component);
  if (!component.started_) InsertInOrder(unstarted_, component);
}

void Engine::Unregister(Component& component) {
  EraseFrom(components_, component);
  for (auto& list : passLists_) EraseFrom(list, component);
  EraseFrom(unstarted_, component);
  ++componentsVersion_;
}

void Engine::Start() {
  StartupOperations::RunAll();
  // The first scene is scene 0, unless a start-up operation already asked for another one.
  if (pendingScene_ < 0 && content_ && content_->SceneCount() > 0) LoadScene(0);
  ProcessDestroys();
  ProcessSceneLoad();
}

void Engine::Start(int index) {
  StartupOperations::RunAll();
  LoadScene(index);
  ProcessDestroys();
  ProcessSceneLoad();
}

void Engine::Start(std::string_view sceneName) {
  StartupOperations::RunAll();
  pendingScene_ = -1;
  ProcessDestroys();
  Scenes().BuildSceneByName(*this, sceneName);
}

// A pass's list as the pass starts, in a buffer kept between passes so that a frame allocates nothing; a pass
// inside a pass (a hook stepping the engine) gets a buffer of its own.
class Engine::PassSnapshot {
 public:
  PassSnapshot(Engine& engine, const std::vector<Component*>& list) : engine_(engine) {
    list_ = engine.passDepth_++ == 0 ? &engine.passBuffer_ : &own_;
    list_->assign(list.begin(), list.end());
  }
  ~PassSnapshot() { --engine_.passDepth_; }
  PassSnapshot(const PassSnapshot&) = delete;
  PassSnapshot& operator=(const PassSnapshot&) = delete;
  const std::vector<Component*>& List() const { return *list_; }

 private:
  Engine& engine_;
  std::vector<Component*> own_;
  std::vector<Component*>* list_;
};

// Calls fn on every component of the pass's list that is created, started, active and enabled, in execution
// order. Iterates a snapshot: components added meanwhile wait for their first-frame call. Those that turned out
// to have no hook of their own for the pass leave its list afterwards.
template <class Fn>
void Engine::ForEachRunnable(Pass pass, Fn fn) {
  static_assert(Component::kLacksPhysicsStep == 1 << kPhysicsPass && Component::kLacksFrame == 1 << kFramePass &&
                Component::kLacksAfterFrame == 1 << kAfterFramePass);
  const unsigned char lacks = static_cast<unsigned char>(1u << pass);
  bool prune = false;
  {
    const PassSnapshot snapshot(*this, passLists_[pass]);
    for (Component* c : snapshot.List())
      if (c->started_ && c->IsRunning() && !c->IsDestroying()) {
        fn(*c);
        // Still readable when the hook destroyed it: memory goes at the end of the frame.
        prune = prune || (c->lacksHooks_ & lacks);
      }
  }
  if (prune) std::erase_if(passLists_[pass], [lacks](const Component* c) { return (c->lacksHooks_ & lacks) != 0; });
}

// By index: a system may be added (made on first use) while another one runs.
template <class Fn>
void Engine::ForEachSystem(Fn fn) {
  for (size_t i = 0; i < systems_.size(); ++i) fn(*systems_[i]);
}

void Engine::RunStartPass() {
  // Components spawned by a first-frame call get their own first-frame call in the same pass.
  for (bool again = true; again;) {
    again = false;
    {
      const PassSnapshot snapshot(*this, unstarted_);
      for (Component* c : snapshot.List()) {
        if (c->started_ || !c->created_ || c->destroying_ || !c->IsRunning()) continue;
        c->started_ = true;
        c->BeforeFirstFrame();
        again = true;
      }
    }
    if (again) std::erase_if(unstarted_, [](const Component* c) { return c->started_; });
  }
}

void Engine::RunPhysics(float frameDuration) {
  auto& clock = Time::MutableClock();
  const float step = clock.physicsStepDuration;
  physicsAccumulator_ = std::min(physicsAccumulator_ + frameDuration, static_cast<double>(step) * maxPhysicsSteps_);
  // While physics steps run, the frame duration reads as the step duration.
  const float savedFrame = clock.frameDuration;
  clock.frameDuration = step;
  while (physicsAccumulator_ + 1e-7 >= step) {
    physicsAccumulator_ -= step;
    if (observer_) observer_->PhysicsStepBegins();
    ForEachRunnable(kPhysicsPass, [](Component& c) { c.OnPhysicsStep(); });
    ForEachSystem([step](EngineSystem& s) { s.PhysicsStep(step); });
    if (observer_) observer_->PhysicsStepEnded();
  }
  clock.frameDuration = savedFrame;
}

bool Engine::StepFrame(float frameDuration) {
  Input::ExpireCaptures();
  if (input_) input_->Poll(Input::MutableFrame());
  if (pause_.HoldsFrame(Input::MutableFrame())) return false;
  auto& clock = Time::MutableClock();
  clock.frameCount += 1;
  clock.frameDuration = frameDuration;
  clock.gameTime += frameDuration;

  RunStartPass();
  RunPhysics(frameDuration);
  ForEachRunnable(kFramePass, [](Component& c) { c.OnFrame(); });
  ResumeRoutines();
  ForEachSystem([frameDuration](EngineSystem& s) { s.AfterRoutines(frameDuration); });
  ForEachRunnable(kAfterFramePass, [](Component& c) { c.AfterFrame(); });
  ForEachSystem([](EngineSystem& s) { s.EndOfFrame(); });
  ProcessDestroys();
  ProcessSceneLoad();
  return true;
}

void Engine::RunFrames(int count) {
  for (int i = 0; i < count; ++i) StepFrame(1.0f / 60.0f);
}

void Engine::RunSeconds(float seconds) {
  // A frame the pause holds still counts as 1/60 s too: game time stands still then, and input that pauses
  // the game and never resumes it must not hold the caller for ever.
  const double end = Time::MutableClock().gameTime + seconds - 1e-6;
  double held = 0;
  while (Time::MutableClock().gameTime + held < end)
    if (!StepFrame(1.0f / 60.0f)) held += 1.0 / 60.0;
}

void Engine::SetPhysicsStepDuration(float seconds) { Time::MutableClock().physicsStepDuration = seconds; }

EngineSystem& Engine::AddSystem(std::unique_ptr<EngineSystem> system) {
  systems_.push_back(std::move(system));
  return *systems_.back();
}

void Engine::StartRoutine(Component& runner, Routine routine) {
  routine.Resume();
  if (!routine.Done()) routines_.push_back({Ref<Component>(runner), std::move(routine)});
}

void Engine::StopRoutines(const Component& runner) {
  // Entries are only marked here: the resume loop may be walking the list.
  for (RoutineEntry& e : routines_)
    if (e.runner.get() == &runner) {
      e.stopped = true;
      e.routine = Routine();
    }
}

int Engine::RoutineCount() const {
  return static_cast<int>(std::count_if(routines_.begin(), routines_.end(),
                                        [](const RoutineEntry& e) { return !e.stopped && !e.routine.Done(); }));
}

void Engine::ResumeRoutines() {
  const auto& clock = Time::MutableClock();
  // Routines started while resuming wait for the next frame; entries are resumed by position in a
  // list that may grow, and finished or orphaned ones are dropped afterwards.
  const size_t count = routines_.size();
  for (size_t i = 0; i < count && i < routines_.size(); ++i) {
    RoutineEntry& entry = routines_[i];
    if (entry.stopped || !entry.runner || !entry.routine.Ready(clock.frameCount, clock.gameTime)) continue;
    if (entry.runner->Node().RestingInTree()) continue;  // it waits until its node wakes
    Routine routine = std::move(entry.routine);
    routine.Resume();
    // The routine may have started others (the list grew) or stopped itself.
    if (!routines_[i].stopped) routines_[i].routine = std::move(routine);
  }
  std::erase_if(routines_, [](const RoutineEntry& e) { return e.stopped || !e.runner || e.routine.Done(); });
}

void Engine::TearDown(Component& component) {
  if (component.created_ && component.IsRunning()) component.OnDisabled();
  if (component.created_) component.OnDestroyed();
  StopRoutines(component);
  Unregister(component);
}

void Engine::FreeNode(SceneNode& node, bool keepUntilEndOfFrame) {
  freeing_.push_back(&node);
  // Children first, so that every hook still sees its parent.
  while (!node.children_.empty()) FreeNode(*node.children_.back(), keepUntilEndOfFrame);
  ForEachSystem([&node](EngineSystem& s) { s.NodeDestroyed(node); });
  for (auto it = node.components_.rbegin(); it != node.components_.rend(); ++it) {
    TearDown(**it);
    if (keepUntilEndOfFrame) {
      (*it)->destroying_ = true;
      (*it)->MarkDestroyed();
    }
  }
  auto& siblings = node.parent_ ? node.parent_->children_ : roots_;
  siblings.erase(std::find(siblings.begin(), siblings.end(), &node));
  freeing_.pop_back();
  auto owner = std::find_if(nodes_.begin(), nodes_.end(), [&](const auto& n) { return n.get() == &node; });
  std::unique_ptr<SceneNode> doomed = std::move(*owner);
  nodes_.erase(owner);
  if (keepUntilEndOfFrame) {
    node.destroying_ = true;
    node.MarkDestroyed();
    destroyedNow_.push_back(std::move(doomed));
  }
}

void Engine::ProcessDestroys() {
  // Destroy hooks may ask for more destroys; keep going until none is left.
  // The lists taken are kept for the next frame's asks, so that a destroy allocates nothing once warm.
  while (!pendingNodeDestroys_.empty() || !pendingComponentDestroys_.empty()) {
    auto components = std::exchange(pendingComponentDestroys_, std::move(spareComponentDestroys_));
    pendingComponentDestroys_.clear();
    for (auto& ref : components) {
      Component* c = ref.get();
      if (!c) continue;
      TearDown(*c);
      auto& list = c->node_->components_;
      auto owner = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == c; });
      std::unique_ptr<Component> doomed = std::move(*owner);
      list.erase(owner);
    }
    components.clear();
    spareComponentDestroys_ = std::move(components);
    auto nodes = std::exchange(pendingNodeDestroys_, std::move(spareNodeDestroys_));
    pendingNodeDestroys_.clear();
    for (auto& ref : nodes)
      if (SceneNode* n = ref.get()) FreeNode(*n);
    nodes.clear();
    spareNodeDestroys_ = std::move(nodes);
  }
  destroyedNow_.clear();
}

const SceneLibrary& Engine::Scenes() const {
  if (!content_) throw std::logic_error("the engine has no content");
  return *content_;
}

int Engine::SceneCount() const { return content_ ? content_->SceneCount() : 0; }

void Engine::LoadScene(int index) {
  if (index < 0 || index >= SceneCount())
    throw std::out_of_range("scene index " + std::to_string(index) + " is not in the build's scene list");
  pendingScene_ = index;
}

void Engine::ProcessSceneLoad() {
  if (pendingScene_ < 0) return;
  const int index = pendingScene_;
  pendingScene_ = -1;
  const std::vector<SceneNode*> roots = roots_;
  for (SceneNode* root : roots)
    if (!root->survivesSceneLoads_ && root->Saved()) Destroy(*root);
  ProcessDestroys();
  currentScene_ = index;
  ++sceneLoads_;
  if (sceneLoadListener_) sceneLoadListener_(index);
  content_->BuildScene(*this, index);
}

}  // namespace Platform
