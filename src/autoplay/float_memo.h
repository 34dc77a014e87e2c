#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Values worked out so far, by a non-zero 64-bit key, in an open-addressed table that doubles as it fills: it
// holds only the states a playout reached, where a table of every state would be mostly empty.
class FloatMemo {
 public:
  explicit FloatMemo(std::size_t capacity = 256);  // a power of two

  // The value kept for the key, or null.
  const float* Find(std::uint64_t key) const {
    const std::size_t mask = table_.size() - 1;
    for (std::size_t i = Home(key, mask);; i = (i + 1) & mask) {
      if (table_[i].key == key) return &table_[i].value;
      if (table_[i].key == 0) return nullptr;
    }
  }
  void Insert(std::uint64_t key, float value);
  std::size_t Size() const { return count_; }
  std::size_t Bytes() const { return table_.capacity() * sizeof(Entry); }

 private:
  struct Entry {
    std::uint64_t key = 0;
    float value = 0;
  };
  static std::size_t Home(std::uint64_t key, std::size_t mask) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
  }

  std::vector<Entry> table_;
  std::size_t count_ = 0;
};
