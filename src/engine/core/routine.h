#pragma once
#include <coroutine>
#include <exception>
#include <utility>

namespace Platform {

// A resumable routine owned by a runner component, written as a C++ coroutine that co_awaits
// WaitSeconds or WaitFrames. The engine resumes it after the per-frame steps of the frame in which
// its wait ends, and drops it when the runner is destroyed or the runner's node is deactivated.
class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  // What a routine is waiting for.
  struct Wait {
    enum class Kind { None, Seconds, Frames } kind = Kind::None;
    double until = 0;          // game time to reach (Seconds)
    long long afterFrame = 0;  // frame that must have passed (both kinds)
  };

  struct promise_type {
    Wait wait;
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~Routine() { Destroy(); }

  // True once the routine has run to its end.
  bool Done() const { return !handle_ || handle_.done(); }
  // True when the wait it is suspended on is over at this frame and time.
  bool Ready(long long frame, double gameTime) const;
  // Runs the routine until its next wait or its end.
  void Resume();

 private:
  explicit Routine(Handle handle) : handle_(handle) {}
  void Destroy() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// co_await WaitSeconds{d}: resumes in the first later frame at which d seconds of game time have passed.
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle handle) const noexcept;
  void await_resume() const noexcept {}
};

// co_await WaitFrames{n}: resumes n frames later (at least one).
struct WaitFrames {
  int frames = 1;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle handle) const noexcept;
  void await_resume() const noexcept {}
};

}  // namespace Platform
