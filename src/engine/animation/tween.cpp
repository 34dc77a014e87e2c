#include "engine/animation/tween.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/recycling_allocator.h"
#include "engine/core/time.h"

namespace Platform {
namespace {

// Keeps a 0.3 s tween from slipping a frame on float rounding of the frame sum (the routines use the same).
constexpr double kTimeTolerance = 1e-6;

// Buffers of the vectors tween cores keep (sequence parts, callbacks), handed on from cores that are gone to new
// ones. Never freed, like the recycling allocator's lists.
template <class T>
std::vector<std::vector<T>>& SpareBuffers() {
  static auto* spares = new std::vector<std::vector<T>>;
  return *spares;
}

// Gives an empty vector without room the room of a spare buffer.
template <class T>
void TakeSpare(std::vector<T>& v) {
  auto& spares = SpareBuffers<T>();
  if (v.capacity() > 0 || spares.empty()) return;
  v = std::move(spares.back());
  spares.pop_back();
}

// Keeps the vector's room for another core; the vector is left empty.
template <class T>
void KeepSpare(std::vector<T>& v) {
  if (v.capacity() == 0) return;
  v.clear();
  SpareBuffers<T>().push_back(std::move(v));
  v = {};
}

}  // namespace

TweenTarget::TweenTarget(const SceneNode& node) : object_(&node), token_(node.LifeToken()), engine_(&node.engine()) {}

TweenTarget::TweenTarget(const Component& component)
    : object_(&component), token_(component.LifeToken()), engine_(&component.engine()) {}

// One tween or sequence. A part of a sequence is owned by the sequence; every other tween by its system's list.
class TweenCore : public std::enable_shared_from_this<TweenCore> {
 public:
  // A single tween.
  TweenCore(TweenSystem& system, TweenTarget target, float duration, TweenStart start)
      : system_(&system),
        target_(std::move(target)),
        start_(std::move(start)),
        duration_(std::max(duration, 0.0f)),
        bornFrame_(Time::FrameCount()) {}
  // An empty sequence.
  explicit TweenCore(TweenSystem& system) : system_(&system), isSequence_(true), bornFrame_(Time::FrameCount()) {
    ease_ = Ease::Linear;
  }
  ~TweenCore() {
    for (Part& part : parts_) part.core->parent_ = nullptr;
    KeepSpare(parts_);
    KeepSpare(onComplete_);
    KeepSpare(onKill_);
  }

  bool IsAlive() const { return state_ == State::Live; }
  bool IsPlaced() const { return parent_ != nullptr; }
  bool IsPlaying() const { return IsUsable() && !paused_ && (!parent_ || parent_->IsPlaying()); }
  // Alive with every target of its own and of its live parts still there.
  bool IsUsable() const { return IsAlive() && !HasLostTarget(); }
  double Duration() const {
    if (!isSequence_) return duration_;
    double end = intervalEnd_;
    for (const Part& part : parts_) end = std::max(end, part.at + part.core->Span());
    return end;
  }

  void SetDelay(float seconds) { delay_ = std::max(seconds, 0.0f); }
  void SetEase(Ease ease) { ease_ = ease; }
  void SetPaused(bool paused) { paused_ = paused; }
  void AddOnComplete(std::function<void()> callback) {
    TakeSpare(onComplete_);
    onComplete_.push_back(std::move(callback));
  }
  void AddOnKill(std::function<void()> callback) {
    TakeSpare(onKill_);
    onKill_.push_back(std::move(callback));
  }

  // True when the system should advance it this frame: not in a sequence, playing and made before this frame.
  bool AdvancesIn(long long frame) const { return IsAlive() && !parent_ && !paused_ && bornFrame_ < frame; }
  void Advance(double seconds) {
    elapsed_ += seconds;
    StepTo(elapsed_);
  }
  void Complete() {
    if (IsAlive()) StepTo(Span());
  }
  void Kill();
  void Place(double at, const std::shared_ptr<TweenCore>& part);
  void ExtendBy(double seconds) { intervalEnd_ = Duration() + std::max(seconds, 0.0); }
  // Adds itself and its live parts that are bound to target.
  void CollectBoundTo(const Object& target, std::vector<std::shared_ptr<TweenCore>>& out);

 private:
  enum class State { Live, Completed, Killed, Dropped };
  struct Part {
    double at;
    std::shared_ptr<TweenCore> core;
  };

  double Span() const { return delay_ + Duration(); }
  bool HasLostTarget() const;
  // Brings the tween to this many seconds after it was placed or started, its delay included.
  void StepTo(double time);
  // Steps the parts, in the order they start, to the sequence's time; false when that ended the sequence.
  bool StepParts(double time);
  void Finish();
  // Stops the outermost sequence around this tween, and everything in it, without a callback.
  void DropSilently();
  void Drop();
  void Release() {
    onComplete_.clear();
    onKill_.clear();
    target_ = TweenTarget();
  }

  TweenSystem* system_;
  TweenCore* parent_ = nullptr;
  TweenTarget target_;
  TweenStart start_;
  TweenWriter write_;
  std::vector<Part> parts_;
  std::vector<std::function<void()>> onComplete_;
  std::vector<std::function<void()>> onKill_;
  State state_ = State::Live;
  bool isSequence_ = false;
  bool paused_ = false;
  bool touched_ = false;  // advanced or stepped at least once
  bool started_ = false;  // past its delay: start values read
  Ease ease_ = kDefaultEase;
  float duration_ = 0;
  float delay_ = 0;
  double intervalEnd_ = 0;
  double elapsed_ = 0;
  long long bornFrame_;

  friend struct TweenAccess;
};

bool TweenCore::HasLostTarget() const {
  if (!IsAlive()) return false;
  if (!target_.IsLive()) return true;
  return std::any_of(parts_.begin(), parts_.end(), [](const Part& p) { return p.core->HasLostTarget(); });
}

void TweenCore::StepTo(double time) {
  if (!IsAlive()) return;
  touched_ = true;
  if (HasLostTarget()) return DropSilently();
  if (!started_ && time < delay_ - kTimeTolerance) return;
  const auto keepAlive = shared_from_this();
  if (!started_) {
    started_ = true;
    if (isSequence_) {
      // In start order, ties kept in the order the parts were added: an insertion sort, as a sequence has a
      // handful of parts and std::stable_sort would take a buffer from the heap.
      const auto startOf = [](const Part& p) { return p.at + p.core->delay_; };
      for (size_t i = 1; i < parts_.size(); ++i)
        for (size_t j = i; j > 0 && startOf(parts_[j]) < startOf(parts_[j - 1]); --j)
          std::swap(parts_[j], parts_[j - 1]);
    } else if (start_)
      write_ = start_();
  }
  const double local = time - delay_;
  const double duration = Duration();
  const bool ends = local >= duration - kTimeTolerance;
  const float progress = ends ? 1.0f : EaseAt(ease_, static_cast<float>(std::clamp(local / duration, 0.0, 1.0)));
  if (isSequence_) {
    // Overshooting eases are clipped: a part never runs beyond the sequence's end.
    if (!StepParts(ends ? duration : std::clamp(static_cast<double>(progress), 0.0, 1.0) * duration)) return;
  } else if (write_) {
    write_(progress);
  }
  if (ends && IsAlive()) Finish();
}

bool TweenCore::StepParts(double time) {
  // Parts are never added once the sequence has started, so the list is stable while callbacks run.
  for (Part& part : parts_) {
    part.core->StepTo(time - part.at);
    if (!IsAlive()) return false;
  }
  return true;
}

void TweenCore::Finish() {
  state_ = State::Completed;
  auto callbacks = std::move(onComplete_);
  Release();
  for (const auto& callback : callbacks) callback();
  KeepSpare(callbacks);
}

void TweenCore::Kill() {
  if (!IsAlive()) return;
  if (HasLostTarget()) return DropSilently();
  const auto keepAlive = shared_from_this();
  state_ = State::Killed;
  auto callbacks = std::move(onKill_);
  Release();
  for (Part& part : parts_) part.core->Kill();
  for (const auto& callback : callbacks) callback();
  KeepSpare(callbacks);
}

void TweenCore::DropSilently() {
  TweenCore* outermost = this;
  while (outermost->parent_) outermost = outermost->parent_;
  outermost->Drop();
}

void TweenCore::Drop() {
  if (IsAlive()) {
    state_ = State::Dropped;
    Release();
  }
  for (Part& part : parts_) part.core->Drop();
}

void TweenCore::Place(double at, const std::shared_ptr<TweenCore>& part) {
  if (!isSequence_) throw std::logic_error("tweens can only be placed in a sequence");
  if (touched_) throw std::logic_error("a sequence is built before it starts");
  if (!part->IsAlive()) return;
  if (part->parent_) throw std::logic_error("the tween is already in a sequence");
  if (part->touched_) throw std::logic_error("the tween has already started");
  if (part->system_ != system_) throw std::logic_error("the tween belongs to another engine");
  for (const TweenCore* outer = this; outer; outer = outer->parent_)
    if (outer == part.get()) throw std::logic_error("a sequence cannot contain itself");
  part->parent_ = this;
  const double start = std::max(at, 0.0);
  TakeSpare(parts_);
  parts_.insert(std::upper_bound(parts_.begin(), parts_.end(), start, [](double t, const Part& p) { return t < p.at; }),
                Part{start, part});
}

void TweenCore::CollectBoundTo(const Object& target, std::vector<std::shared_ptr<TweenCore>>& out) {
  if (!IsAlive()) return;
  if (target_.Is(target)) out.push_back(shared_from_this());
  for (Part& part : parts_) part.core->CollectBoundTo(target, out);
}

// The one door between handles, sequences, the system and the cores.
struct TweenAccess {
  static Tween Start(TweenSystem& system, std::shared_ptr<TweenCore> core) {
    system.tweens_.push_back(core);
    return Tween(core);
  }
  static TweenSequence StartSequence(TweenSystem& system) {
    auto core = std::allocate_shared<TweenCore>(RecyclingAllocator<TweenCore>(), system);
    system.tweens_.push_back(core);
    return TweenSequence(core);
  }
  static std::shared_ptr<TweenCore> Core(const Tween& tween) { return tween.Lock(); }
  static int StopBoundTo(Engine& engine, const Object& target, bool complete) {
    auto* system = engine.GetSystem<TweenSystem>();
    if (!system) return 0;
    std::vector<std::shared_ptr<TweenCore>> found;
    for (const auto& core : system->tweens_)
      if (!core->IsPlaced()) core->CollectBoundTo(target, found);
    int stopped = 0;
    for (const auto& core : found) {
      if (!core->IsAlive()) continue;  // an earlier stop's callback got there first
      complete ? core->Complete() : core->Kill();
      ++stopped;
    }
    return stopped;
  }
};

// --- Handles ---------------------------------------------------------------------------------------------------

Tween::operator bool() const {
  const auto core = Lock();
  return core && core->IsUsable();
}

bool Tween::IsPlaying() const {
  const auto core = Lock();
  return core && core->IsPlaying();
}

float Tween::Duration() const {
  const auto core = Lock();
  return core && core->IsAlive() ? static_cast<float>(core->Duration()) : 0.0f;
}

Tween& Tween::SetDelay(float seconds) {
  if (const auto core = Lock(); core && core->IsAlive()) core->SetDelay(seconds);
  return *this;
}

Tween& Tween::SetEase(Ease ease) {
  if (const auto core = Lock(); core && core->IsAlive()) core->SetEase(ease);
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  if (const auto core = Lock(); core && core->IsAlive() && callback) core->AddOnComplete(std::move(callback));
  return *this;
}

Tween& Tween::OnKill(std::function<void()> callback) {
  if (const auto core = Lock(); core && core->IsAlive() && callback) core->AddOnKill(std::move(callback));
  return *this;
}

Tween& Tween::Play() {
  if (const auto core = Lock()) core->SetPaused(false);
  return *this;
}

Tween& Tween::Pause() {
  if (const auto core = Lock()) core->SetPaused(true);
  return *this;
}

void Tween::Complete() {
  if (const auto core = Lock()) core->Complete();
}

void Tween::Kill() {
  if (const auto core = Lock()) core->Kill();
}

TweenSequence& TweenSequence::Append(const Tween& tween) {
  if (const auto core = Lock(); core && core->IsAlive())
    if (const auto part = TweenAccess::Core(tween)) core->Place(core->Duration(), part);
  return *this;
}

TweenSequence& TweenSequence::Insert(float atTime, const Tween& tween) {
  if (const auto core = Lock(); core && core->IsAlive())
    if (const auto part = TweenAccess::Core(tween)) core->Place(atTime, part);
  return *this;
}

TweenSequence& TweenSequence::AppendInterval(float seconds) {
  if (const auto core = Lock(); core && core->IsAlive()) core->ExtendBy(seconds);
  return *this;
}

TweenSequence& TweenSequence::SetDelay(float seconds) {
  Tween::SetDelay(seconds);
  return *this;
}

TweenSequence& TweenSequence::SetEase(Ease ease) {
  Tween::SetEase(ease);
  return *this;
}

TweenSequence& TweenSequence::OnComplete(std::function<void()> callback) {
  Tween::OnComplete(std::move(callback));
  return *this;
}

TweenSequence& TweenSequence::OnKill(std::function<void()> callback) {
  Tween::OnKill(std::move(callback));
  return *this;
}

// --- System ----------------------------------------------------------------------------------------------------

TweenSystem::TweenSystem() = default;
TweenSystem::~TweenSystem() = default;

void TweenSystem::AfterRoutines(float frameDuration) {
  const long long frame = Time::FrameCount();
  // Callbacks may start tweens (appended; they wait for the next frame) or stop any tween (it stays in the list
  // until the sweep below), so walking the tweens there were at the start by position is safe.
  for (size_t i = 0, count = tweens_.size(); i < count; ++i)
    if (TweenCore* core = tweens_[i].get(); core->AdvancesIn(frame)) core->Advance(frameDuration);
  std::erase_if(tweens_, [](const auto& core) { return !core->IsAlive() || core->IsPlaced(); });
}

int TweenSystem::LiveCount() const {
  return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(),
                                        [](const auto& core) { return core->IsUsable() && !core->IsPlaced(); }));
}

namespace Tweens {

TweenSystem& SystemOf(Engine& engine) {
  if (auto* system = engine.GetSystem<TweenSystem>()) return *system;
  return static_cast<TweenSystem&>(engine.AddSystem(std::make_unique<TweenSystem>()));
}

Tween Custom(TweenTarget target, float duration, TweenStart start) {
  TweenSystem& system = SystemOf(target.engine());
  return TweenAccess::Start(system, std::allocate_shared<TweenCore>(RecyclingAllocator<TweenCore>(), system,
                                                                    std::move(target), duration, std::move(start)));
}

TweenSequence Sequence() { return Sequence(Engine::Current()); }

TweenSequence Sequence(Engine& engine) { return TweenAccess::StartSequence(SystemOf(engine)); }

int KillAll(const SceneNode& node, bool complete) { return TweenAccess::StopBoundTo(node.engine(), node, complete); }

int KillAll(const Component& component, bool complete) {
  return TweenAccess::StopBoundTo(component.engine(), component, complete);
}

}  // namespace Tweens

}  // namespace Platform
