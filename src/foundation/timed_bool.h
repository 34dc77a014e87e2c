#pragma once
// A flag that switches itself off `timer` seconds after it was last switched on. Its owner advances it every frame.

namespace Utility::Scheduling {

class TimedBool {
 public:
  TimedBool(float timer, bool value);

  bool value() const { return _value; }
  // Switching on restarts the countdown from `timer`; switching off leaves the countdown as it is.
  void Set(bool v);
  TimedBool& operator=(bool v) {
    Set(v);
    return *this;
  }
  explicit operator bool() const { return _value; }

  // Counts down by this frame's duration and switches the flag off once no time is left.
  void OnUpdate();

  // Seconds the flag stays on after being switched on.
  float timer;

 private:
  bool _value;
  float _timer = 0;
};

}  // namespace Utility::Scheduling
