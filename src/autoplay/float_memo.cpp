/*
 * Inserts into a linear-probed table kept at most half full, so every probe ends at a free slot or
 * its key.
 */
#include "autoplay/float_memo.h"

FloatMemo::FloatMemo(std::size_t capacity) : table_(capacity) {}

void FloatMemo::Insert(std::uint64_t key, float value) {
  // With 256 slots the 129th key doubles the table; rehashing is needed as homes depend on the
  // mask.
  if (2 * (count_ + 1) > table_.size()) {
    std::vector<Entry> old(table_.size() * 2);
    old.swap(table_);
    count_ = 0;
    for (const Entry& entry : old)
      if (entry.key) Insert(entry.key, entry.value);
  }
  const std::size_t mask = table_.size() - 1;
  std::size_t i = Home(key, mask);
  while (table_[i].key != 0 && table_[i].key != key) i = (i + 1) & mask;
  if (table_[i].key == 0) ++count_;
  table_[i] = {key, value};
}
