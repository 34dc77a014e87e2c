#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/core/node_host.h"
#include "engine/core/pause.h"
#include "engine/core/routine.h"
#include "engine/core/scene_library.h"
#include "engine/core/scene_node.h"

namespace Platform {

class InputBackend;

// A subsystem that the frame loop drives besides the components (physics world, tweens, renderer).
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  // After the components' physics-step calls, once per physics step.
  virtual void PhysicsStep(float /*stepDuration*/) {}
  // Every frame, after the routines were resumed.
  virtual void AfterRoutines(float /*frameDuration*/) {}
  // Every frame, after the components' after-frame calls and before destroys are carried out.
  virtual void EndOfFrame() {}
  // When a node is about to be freed.
  virtual void NodeDestroyed(SceneNode& /*node*/) {}
};

// Hears of moments inside the frame loop, for benchmarks and profilers; the engine does not own it.
class EngineObserver {
 public:
  virtual ~EngineObserver() = default;
  // Around each physics step: the components' physics-step calls and the systems' steps.
  virtual void PhysicsStepBegins() {}
  virtual void PhysicsStepEnded() {}
  // Each time a node is made (scene loads and template copies included).
  virtual void NodeCreated(const SceneNode& /*node*/) {}
};

// The game world: owns every scene node, runs the frame loop with fixed physics steps, the routines,
// deferred destroys and scene loads. The most recently constructed engine is the current one.
class Engine : public NodeHost {
 public:
  Engine();
  // A detached engine never becomes the current one and leaves the clock and input alone (content checks).
  struct Detached {};
  explicit Engine(Detached);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine that game code reaches through class-wide calls; there must be one.
  static Engine& Current();
  // True when an engine exists.
  static bool HasCurrent();

  // --- Nodes ---------------------------------------------------------------
  // Makes an active node under parent (nullptr: a root).
  SceneNode& CreateNode(std::string name, SceneNode* parent = nullptr);
  // Root nodes in order.
  const std::vector<SceneNode*>& Roots() const { return roots_; }
  // The first root with this name (or a path "root/child"), or nullptr.
  SceneNode* Find(std::string_view path) const;
  // Asks for the node (with its children and components) to be destroyed at the end of the frame.
  void Destroy(SceneNode& node);
  // Asks for one component to be destroyed at the end of the frame; its node stays.
  void Destroy(Component& component);
  // Destroys the node with its children and components now: their disable and destroy hooks run, they leave
  // the scene, the physics world and every lookup, and weak references to them read false from here on. (Their
  // memory goes at the end of the frame, as loops of this frame may still hold them.)
  void DestroyImmediate(SceneNode& node);
  // Runs the creation and enable hooks of every not yet created component under the roots, by execution order.
  void RunCreationHooks(const std::vector<SceneNode*>& roots);
  // Every live component of type T, by execution order.
  template <class T>
  std::vector<T*> FindComponents() const;
  // Calls fn(T&) for each of them, in the same order, without making a list (for a search every frame); fn must
  // not make or destroy components.
  template <class T, class Fn>
  void ForEachComponent(Fn&& fn) const;

  // --- Frame loop ------------------------------------------------------------
  // Runs the start-up operations, then loads the scene they asked for, or scene 0; call once before stepping.
  void Start();
  // Runs the start-up operations, then loads scene index of the build's list, whatever they asked for.
  void Start(int index);
  // Runs the start-up operations, then builds the content scene of that name (in the build's list or not),
  // whatever they asked for.
  void Start(std::string_view sceneName);
  // Runs one frame of the given duration: input, first-frame calls, physics steps, frame calls, routines,
  // systems, after-frame calls, destroys, scene load. While the player's pause holds, a frame reads the input
  // and nothing else (game time, physics, tweens and routines stand still) and StepFrame returns false.
  bool StepFrame(float frameDuration);
  // Runs frames of 1/60 s.
  void RunFrames(int count);
  // Runs 1/60 s frames until at least this much game time has passed; frames held still by the pause count
  // as 1/60 s each, so a pause that lasts ends the call all the same.
  void RunSeconds(float seconds);
  // Longest physics catch-up per frame, in steps.
  void SetMaxPhysicsStepsPerFrame(int steps) { maxPhysicsSteps_ = steps; }
  // Sets the fixed physics step duration (0.02 s by default).
  void SetPhysicsStepDuration(float seconds);

  // --- Systems and routines ----------------------------------------------------
  // Adds a system the frame loop drives; the engine owns it.
  EngineSystem& AddSystem(std::unique_ptr<EngineSystem> system);
  // The first system of type T, or nullptr.
  template <class T>
  T* GetSystem() const;
  // Starts a routine owned by runner; it runs at once until its first wait.
  void StartRoutine(Component& runner, Routine routine);
  // Drops every routine of the runner.
  void StopRoutines(const Component& runner) override;
  // Number of routines still waiting.
  int RoutineCount() const;

  // --- Scenes and content -----------------------------------------------------
  // The library scenes come from (the loaded content; Content::Of gives it back as content).
  void SetContent(std::shared_ptr<const SceneLibrary> content) { content_ = std::move(content); }
  const SceneLibrary& Scenes() const;
  bool HasContent() const { return content_ != nullptr; }
  // Number of scenes in the build's scene list.
  int SceneCount() const;
  // Replaces every loaded node (but the survivors) with scene index at the end of this frame.
  void LoadScene(int index);
  // Index of the last scene loaded, -1 before the first.
  int CurrentSceneIndex() const { return currentScene_; }
  // Index of a scene load waiting for the end of the frame, -1 when none.
  int PendingSceneIndex() const { return pendingScene_; }
  // How many scene loads were carried out.
  int SceneLoadCount() const { return sceneLoads_; }
  // Called as each scene load begins, after the old scene is gone and before the new one is built.
  void SetSceneLoadListener(std::function<void(int index)> listener) { sceneLoadListener_ = std::move(listener); }

  // --- Input -----------------------------------------------------------------
  // The backend raw input is read from at the start of each frame; the engine does not own it.
  void SetInputBackend(InputBackend* backend) { input_ = backend; }
  // True while the player's pause (window focus lost or minimised, Escape) holds the game still.
  bool Paused() const { return pause_.Paused(); }

  // --- Headless ----------------------------------------------------------------
  // Whether nothing draws this engine's picture (the headless game): components may then leave out work whose
  // only effect is how things look. The game plays exactly the same either way.
  void SetHeadless(bool headless) { headless_ = headless; }
  bool Headless() const { return headless_; }
  // Changes whenever a component joins or leaves the engine.
  std::uint64_t ComponentsVersion() const { return componentsVersion_; }

  // --- Observation -------------------------------------------------------------
  // The one observer told of the frame loop's moments, or nullptr for none.
  void SetObserver(EngineObserver* observer) { observer_ = observer; }

 private:
  friend class SceneNode;
  friend class Component;
  void Register(Component& component) override;
  std::vector<SceneNode*>& RootNodes() override { return roots_; }
  void Unregister(Component& component);
  void RunStartPass();
  void RunPhysics(float frameDuration);
  void ResumeRoutines();
  void ProcessDestroys();
  void ProcessSceneLoad();
  void FreeNode(SceneNode& node, bool keepUntilEndOfFrame = false);
  void TearDown(Component& component);
  class PassSnapshot;
  // Lists for walks that may nest (activity hooks that change activity), kept for reuse so they allocate once.
  std::vector<Component*> BorrowList() override;
  void ReturnList(std::vector<Component*> list) override { spareLists_.push_back(std::move(list)); }
  std::vector<std::vector<Component*>> spareLists_;
  // The per-frame passes. Each walks a list of its own, from which a component leaves once it turns out to
  // have no hook of its own for that pass: most components (mesh renderers, colliders) have none at all.
  enum Pass : unsigned char { kPhysicsPass, kFramePass, kAfterFramePass, kPassCount };
  template <class Fn>
  void ForEachRunnable(Pass pass, Fn fn);
  template <class Fn>
  void ForEachSystem(Fn fn);

  std::vector<std::unique_ptr<SceneNode>> nodes_;
  std::vector<SceneNode*> roots_;
  std::vector<Component*> components_;                         // sorted by (execution order, creation serial)
  std::array<std::vector<Component*>, kPassCount> passLists_;  // each in the order of components_
  std::vector<Component*> unstarted_;                          // not yet started, in the order of components_
  std::vector<Component*> passBuffer_;                         // the snapshot a pass walks
  int passDepth_ = 0;
  // FindComponents' answers by type, valid while the component list is at the version they were made at.
  struct TypeCache {
    bool valid = false;
    std::uint64_t version = 0;
    std::vector<std::pair<Component*, void*>> found;  // the component and its T
  };
  static size_t NextTypeSlot();
  // The components of type T with their T, destroyed ones included, from the cache of their type.
  template <class T>
  const std::vector<std::pair<Component*, void*>>& ComponentsOfType() const;
  std::uint64_t componentsVersion_ = 0;  // changes whenever a component joins or leaves the list
  mutable std::vector<TypeCache> typeCaches_;
  std::uint64_t nextSerial_ = 1;
  std::vector<Ref<SceneNode>> pendingNodeDestroys_;
  std::vector<Ref<Component>> pendingComponentDestroys_;
  std::vector<Ref<SceneNode>> spareNodeDestroys_;  // buffers of the lists last carried out, for reuse
  std::vector<Ref<Component>> spareComponentDestroys_;
  std::vector<const SceneNode*> freeing_;                 // nodes whose teardown is running
  std::vector<std::unique_ptr<SceneNode>> destroyedNow_;  // destroyed at once, freed at the end of the frame
  struct RoutineEntry {
    Ref<Component> runner;
    Routine routine;
    bool stopped = false;
  };
  std::vector<RoutineEntry> routines_;
  std::vector<std::unique_ptr<EngineSystem>> systems_;
  std::shared_ptr<const SceneLibrary> content_;
  std::function<void(int)> sceneLoadListener_;
  InputBackend* input_ = nullptr;
  EngineObserver* observer_ = nullptr;
  PauseTracker pause_;
  int pendingScene_ = -1;
  int currentScene_ = -1;
  int sceneLoads_ = 0;
  int maxPhysicsSteps_ = 8;
  double physicsAccumulator_ = 0;
  Engine* previous_ = nullptr;
  bool detached_ = false;
  bool headless_ = false;
};

// Operations that run once when the application starts, before the first scene loads.
namespace StartupOperations {
// Registers an operation under a name (a second registration of the name replaces the first); operations run
// in registration order.
void Register(std::string name, std::function<void()> operation);
// Runs every registered operation (the engine's Start does this).
void RunAll();
// Forgets every registration (tests).
void Clear();
}  // namespace StartupOperations

template <class T>
const std::vector<std::pair<Component*, void*>>& Engine::ComponentsOfType() const {
  // Which components are a T is looked up once per change of the component list, not at every call.
  static const size_t slot = NextTypeSlot();
  if (typeCaches_.size() <= slot) typeCaches_.resize(slot + 1);
  TypeCache& cache = typeCaches_[slot];
  if (!cache.valid || cache.version != componentsVersion_) {
    cache.found.clear();
    for (Component* c : components_)
      if (auto* t = dynamic_cast<T*>(c)) cache.found.emplace_back(c, t);
    cache.version = componentsVersion_;
    cache.valid = true;
  }
  return cache.found;
}

template <class T>
std::vector<T*> Engine::FindComponents() const {
  const auto& found = ComponentsOfType<T>();
  std::vector<T*> out;
  out.reserve(found.size());
  for (const auto& [c, t] : found)
    if (!c->IsDestroying()) out.push_back(static_cast<T*>(t));
  return out;
}

template <class T, class Fn>
void Engine::ForEachComponent(Fn&& fn) const {
  for (const auto& [c, t] : ComponentsOfType<T>())
    if (!c->IsDestroying()) fn(*static_cast<T*>(t));
}

template <class T>
T* Engine::GetSystem() const {
  for (const auto& s : systems_)
    if (auto* t = dynamic_cast<T*>(s.get())) return t;
  return nullptr;
}

}  // namespace Platform
