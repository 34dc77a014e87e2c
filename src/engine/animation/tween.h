#pragma once
// Tweens: animations of node transforms and of any value over game time, advanced once a frame (after the
// routines) by the engine's tween system. Everything runs on the game thread.
//
// Timing: a tween started during frame N first advances in frame N + 1, by that frame's duration. It leaves
// its target alone until then, and reads its start value (tweens go "from the current value") when it first
// advances past its delay. A tween with delay w and duration d ends on the first frame by which w + d seconds
// have passed since it was started, on its end value exactly; its completion callbacks run in that frame.
//
// Life: a handle is weak and reads false once its tween completed or was killed, or its target was destroyed.
// A tween never touches a destroyed target: as soon as it finds its target gone, it and the outermost sequence
// it belongs to stop silently, running no callback at all.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/inline_function.h"
#include "engine/core/math_types.h"
#include "engine/core/scene_node.h"

namespace Platform {

// How a tween maps its normalised time 0..1 onto progress 0..1.
enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  OutElastic,
  InBack,
  OutBack,
};
// The ease of every tween not given one. Sequences default to Linear instead, so that their parts keep
// their own timing.
inline constexpr Ease kDefaultEase = Ease::OutQuad;
// Progress at normalised time t: exactly 0 for t <= 0 and exactly 1 for t >= 1; Elastic and Back overshoot between.
float EaseAt(Ease ease, float t);

// One axis of a node's local position or scale.
enum class TweenAxis { X = 0, Y = 1, Z = 2 };

// How a rotation tween turns.
enum class TurnMode {
  Shortest,    // the short way from the current rotation to the target rotation
  FullAngles,  // each Euler angle runs from its current value (0..360) to the target's: 450 about y is 1.25 turns
};

// What a tween depends on: a tween bound to a node or component stops silently once that object is destroyed,
// and is found by Tweens::KillAll on it; a tween given a shared owner keeps the owned object alive until it ends.
class TweenTarget {
 public:
  // Bound to nothing: always live; the tween runs in the current engine.
  TweenTarget() = default;
  // Bound to a node, in the node's engine.
  TweenTarget(const SceneNode& node);
  // Bound to a component, in its node's engine.
  TweenTarget(const Component& component);
  // Shares ownership of an object that is not a scene object (a material, say); runs in the current engine.
  template <class T>
  TweenTarget(std::shared_ptr<T> owner) : owner_(std::move(owner)) {}

  // False once the bound node or component was destroyed.
  bool IsLive() const { return !token_ || *token_; }
  // True when bound to this live object.
  bool Is(const Object& object) const { return object_ == &object && IsLive(); }
  // The engine whose tween system runs the tween.
  Engine& engine() const { return engine_ ? *engine_ : Engine::Current(); }

 private:
  const Object* object_ = nullptr;
  std::shared_ptr<bool> token_;
  std::shared_ptr<const void> owner_;
  Engine* engine_ = nullptr;
};

class TweenCore;
struct TweenAccess;

// A weak handle to a tween or a sequence. Copies refer to the same tween. Every operation on a handle that reads
// false does nothing.
class Tween {
 public:
  // An empty handle, reading false.
  Tween() = default;

  // True until the tween completed, was killed or lost its target.
  explicit operator bool() const;
  // True while alive and not paused (a tween in a sequence: while the sequence plays).
  bool IsPlaying() const;
  // Seconds from the start (after the delay) to the end; a sequence: the latest end of its parts. 0 when dead.
  float Duration() const;

  // Waits this long before starting; set it in the frame the tween is made, before it first advances.
  Tween& SetDelay(float seconds);
  // Sets the ease of the tween's time (default kDefaultEase; a sequence's default is Linear).
  Tween& SetEase(Ease ease);
  // Adds a callback run once when the tween reaches its end (also through Complete); callbacks run in order.
  Tween& OnComplete(std::function<void()> callback);
  // Adds a callback run once when the tween is killed before its end; never on completion.
  Tween& OnKill(std::function<void()> callback);
  // Resumes a paused tween; tweens play from the start by default.
  Tween& Play();
  // Holds the tween where it is until Play; a tween in a sequence follows the sequence instead.
  Tween& Pause();

  // Jumps to the end state at once (starting the tween first if it had not started) and runs the completion
  // callbacks; a sequence completes its parts in time order first.
  void Complete();
  // Stops the tween where it is and runs its kill callbacks only; a sequence kills its live parts first.
  void Kill();

 protected:
  friend struct TweenAccess;
  explicit Tween(std::weak_ptr<TweenCore> core) : core_(std::move(core)) {}
  std::shared_ptr<TweenCore> Lock() const { return core_.lock(); }

 private:
  std::weak_ptr<TweenCore> core_;
};

// A tween made of tweens placed on one timeline. Build it in the frame it is made, before it first advances; a
// tween can join one sequence, before it has advanced. The sequence plays its parts by its own (eased) time.
class TweenSequence : public Tween {
 public:
  // An empty handle, reading false.
  TweenSequence() = default;

  // Places tween at the current end of the sequence (the latest end of everything placed so far).
  TweenSequence& Append(const Tween& tween);
  // Places tween to start at atTime seconds of the sequence's time (its own delay comes on top).
  TweenSequence& Insert(float atTime, const Tween& tween);
  // Extends the sequence by a pause of this length after its current end.
  TweenSequence& AppendInterval(float seconds);

  // Waits this long before the sequence's time starts running.
  TweenSequence& SetDelay(float seconds);
  // Eases the sequence's own time, which its parts follow (default Linear).
  TweenSequence& SetEase(Ease ease);
  // Adds a callback run once after the last part has completed.
  TweenSequence& OnComplete(std::function<void()> callback);
  // Adds a callback run once, after its parts' kill callbacks, when the sequence is killed.
  TweenSequence& OnKill(std::function<void()> callback);

 private:
  friend struct TweenAccess;
  using Tween::Tween;
};

// Writes the animated value at eased progress (0 at the start, 1 at the end; may overshoot with some eases).
// Made when the tween starts, often in a frame where nothing else happens: kept in place, not on the heap.
using TweenWriter = InlineFunction<void(float progress), 96>;
// Reads the start value when the tween starts and returns the writer that animates from it; kept in place too
// (a getter and a setter with an end value fit).
using TweenStart = InlineFunction<TweenWriter(), 128>;

// The engine system that advances the tweens of one engine, made on first use by Tweens::SystemOf.
class TweenSystem final : public EngineSystem {
 public:
  TweenSystem();
  ~TweenSystem() override;
  // Advances every playing tween that was started before this frame.
  void AfterRoutines(float frameDuration) override;
  // Tweens and sequences not inside a sequence that are still alive.
  int LiveCount() const;

 private:
  friend struct TweenAccess;
  std::vector<std::shared_ptr<TweenCore>> tweens_;
};

namespace Tweens {

// The engine's tween system, added to the engine the first time it is asked for.
TweenSystem& SystemOf(Engine& engine);

// --- Node tweens (bound to the node; durations in seconds) ---------------------------------------------------
// Moves the node's world position to position.
Tween MoveTo(SceneNode& node, Vector3 position, float duration);
// Moves the node's local position to position.
Tween LocalMoveTo(SceneNode& node, Vector3 position, float duration);
// Moves one coordinate of the node's local position to value; the other two are left alone.
Tween LocalMoveAxisTo(SceneNode& node, TweenAxis axis, float value, float duration);
// Jumps the node to a world position in `jumps` equal hops (at least one), each rising `power` above the line
// from the start to the end (world up); the ease applies to the whole flight, hops included.
Tween JumpTo(SceneNode& node, Vector3 position, float power, int jumps, float duration);
// Same as JumpTo in the parent's space: local position, hops along the parent's up.
Tween LocalJumpTo(SceneNode& node, Vector3 position, float power, int jumps, float duration);
// Scales the node's local scale to scale.
Tween ScaleTo(SceneNode& node, Vector3 scale, float duration);
// Scales one axis of the node's local scale to value; the other two are left alone.
Tween ScaleAxisTo(SceneNode& node, TweenAxis axis, float value, float duration);
// Turns the node's world rotation to the Euler angles (degrees).
Tween RotateTo(SceneNode& node, Vector3 eulerDegrees, float duration, TurnMode mode = TurnMode::Shortest);
// Turns the node's local rotation to the Euler angles (degrees).
Tween LocalRotateTo(SceneNode& node, Vector3 eulerDegrees, float duration, TurnMode mode = TurnMode::Shortest);
// Swings the local scale out to start + punch, then back and forth about the start with `vibrato` more swings
// of shrinking size; swings to the far side reach elasticity (0..1) of the size. Ends exactly on the start.
Tween PunchScale(SceneNode& node, Vector3 punch, float duration, int vibrato, float elasticity);
// Same as PunchScale for the local rotation, by Euler angles in degrees applied in the parent's axes.
Tween PunchRotation(SceneNode& node, Vector3 punchDegrees, float duration, int vibrato, float elasticity);

// --- Value tweens: from the value get reads at the start to end, written through set -------------------------
// Tweens a float.
Tween FloatTo(std::function<float()> get, std::function<void(float)> set, float end, float duration,
              TweenTarget target = {});
// Tweens a 3-vector.
Tween VectorTo(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 end, float duration,
               TweenTarget target = {});
// Tweens all four channels of a colour.
Tween ColorTo(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration,
              TweenTarget target = {});
// Fades the alpha of a colour to alpha; red, green and blue are read anew each frame and left as they are.
Tween AlphaTo(std::function<Color()> get, std::function<void(Color)> set, float alpha, float duration,
              TweenTarget target = {});
// Any other animation: start runs when the tween starts and returns the writer of its value.
Tween Custom(TweenTarget target, float duration, TweenStart start);

// --- Sequences and control -----------------------------------------------------------------------------------
// An empty sequence in the current engine.
TweenSequence Sequence();
// An empty sequence in the given engine.
TweenSequence Sequence(Engine& engine);
// Kills (or, with complete, completes) every live tween bound to the node, also inside sequences, whose other
// parts go on: its transform tweens and value tweens bound to the node itself (bind a widget's fade to the widget
// component to keep it out). Returns how many it stopped.
int KillAll(const SceneNode& node, bool complete = false);
// Same for the tweens bound to a component.
int KillAll(const Component& component, bool complete = false);

}  // namespace Tweens

}  // namespace Platform
