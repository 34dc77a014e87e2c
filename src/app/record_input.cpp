#include "app/record_input.h"

#include <climits>
#include <cmath>

#include "engine/core/time.h"
#include "engine/store/store.h"

void RecordingInput::Poll(Platform::InputFrame& frame) {
  Flush();
  source_.Poll(frame);
  polled_ = frame;
}

void RecordingInput::Flush() {
  if (polled_) writer_.Add({Platform::Time::FrameDuration(), *polled_});
  polled_.reset();
}

void ReplayInput::Poll(Platform::InputFrame& frame) {
  if (next_ != end_) {
    frame = next_->input;
    ++next_;
  } else {
    frame = Platform::InputFrame{};
  }
}

namespace {

// Keys the game reads from the store (the loader's level key as the content sets it, the checkpoint, the
// starting money) and writes (the money at a level's end).
constexpr const char* kRecordedKeys[] = {"Level.027!4#", "checkpoint", "Money.9.5.1", "Money"};

}  // namespace

std::vector<Recording::StoredValue> StoredValuesToRecord() {
  const Platform::Store& store = Platform::CurrentStore();
  std::vector<Recording::StoredValue> values;
  for (const char* key : kRecordedKeys) {
    if (!store.HasKey(key)) continue;
    // The store answers the fallback for a value of another type, so two fallbacks tell the type.
    if (store.GetInt(key, INT_MIN) != INT_MIN || store.GetInt(key, INT_MAX) != INT_MAX) {
      values.push_back({key, store.GetInt(key)});
    } else if (const float f = store.GetFloat(key, NAN); !std::isnan(f)) {
      values.push_back({key, f});
    } else {
      values.push_back({key, store.GetString(key)});
    }
  }
  return values;
}

void RestoreStoredValues(const std::vector<Recording::StoredValue>& values) {
  Platform::Store& store = Platform::CurrentStore();
  for (const Recording::StoredValue& v : values) {
    if (const int* i = std::get_if<int>(&v.value)) store.SetInt(v.key, *i);
    if (const float* f = std::get_if<float>(&v.value)) store.SetFloat(v.key, *f);
    if (const std::string* s = std::get_if<std::string>(&v.value)) store.SetString(v.key, *s);
  }
}
