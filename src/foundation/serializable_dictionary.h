#pragma once
// A dictionary whose only saved state is its ordered entry list. Keyed operations go through an index from key
// to list position that is built on first use and discarded when the list is reloaded.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

template <typename TKey = void, typename TValue = void>
class SerializableDictionary;

// The common base of every dictionary, for code that must recognise one without knowing its types.
template <>
class SerializableDictionary<void, void> {};

template <typename TKey, typename TValue>
class SerializableDictionary : public SerializableDictionary<> {
 public:
  using KeyValuePair = std::pair<TKey, TValue>;

  struct SerializableKeyValuePair {
    TKey Key{};
    TValue Value{};

    SerializableKeyValuePair() = default;
    SerializableKeyValuePair(TKey key, TValue value) : Key(std::move(key)), Value(std::move(value)) {}
    void SetValue(TValue value) { Value = std::move(value); }
  };

  using const_iterator = typename std::vector<SerializableKeyValuePair>::const_iterator;

  // The value stored under key; throws std::out_of_range when the key is absent.
  const TValue& at(const TKey& key) const { return list[FindOrThrow(key)].Value; }
  TValue& at(const TKey& key) { return list[FindOrThrow(key)].Value; }
  const TValue& Item(const TKey& key) const { return at(key); }

  // Replaces the value of a present key in place, or appends a new entry.
  void Set(const TKey& key, TValue value) {
    auto& positions = KeyPositions();
    if (const auto found = positions.find(key); found != positions.end()) {
      list[found->second].SetValue(std::move(value));
    } else {
      Append(key, std::move(value));
    }
  }

  // Snapshots of the keys and the values, in list order.
  std::vector<TKey> Keys() const {
    std::vector<TKey> keys;
    keys.reserve(list.size());
    for (const auto& entry : list) keys.push_back(entry.Key);
    return keys;
  }
  std::vector<TValue> Values() const {
    std::vector<TValue> values;
    values.reserve(list.size());
    for (const auto& entry : list) values.push_back(entry.Value);
    return values;
  }

  // Throws std::invalid_argument and changes nothing when the key is already present.
  void Add(const TKey& key, TValue value) {
    if (ContainsKey(key)) throw std::invalid_argument("An element with the same key already exists in the dictionary.");
    Append(key, std::move(value));
  }
  void Add(const KeyValuePair& pair) { Add(pair.first, pair.second); }

  bool ContainsKey(const TKey& key) const { return KeyPositions().contains(key); }
  // Looks at the key only; the value is not compared.
  bool Contains(const KeyValuePair& pair) const { return ContainsKey(pair.first); }

  // Removes the key's entry and closes the gap; false (and no change) when the key is absent.
  bool Remove(const TKey& key) {
    auto& positions = KeyPositions();
    const auto found = positions.find(key);
    if (found == positions.end()) return false;
    const std::size_t removed = found->second;
    positions.erase(found);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(removed));
    for (std::size_t j = removed; j < list.size(); ++j) positions[list[j].Key] = static_cast<std::uint32_t>(j);
    return true;
  }
  // Looks at the key only; the value is not compared.
  bool Remove(const KeyValuePair& pair) { return Remove(pair.first); }

  // True with the stored value, or false with a default TValue.
  bool TryGetValue(const TKey& key, TValue& value) const {
    const auto& positions = KeyPositions();
    const auto found = positions.find(key);
    if (found == positions.end()) {
      value = TValue{};
      return false;
    }
    value = list[found->second].Value;
    return true;
  }

  // Entries in the list, duplicates loaded from saved data included.
  std::size_t Count() const { return list.size(); }
  bool IsReadOnly() const { return false; }

  void Clear() {
    list.clear();
    _keyPositions.emplace();
  }

  // Writes entry i to array[arrayIndex + i]. Throws std::invalid_argument("arrayIndex") when the entries do not
  // fit and std::out_of_range for a negative arrayIndex; nothing is copied then.
  void CopyTo(std::span<KeyValuePair> array, std::ptrdiff_t arrayIndex) const {
    if (static_cast<std::ptrdiff_t>(array.size()) - arrayIndex < static_cast<std::ptrdiff_t>(list.size())) {
      throw std::invalid_argument("arrayIndex");
    }
    if (arrayIndex < 0) throw std::out_of_range("arrayIndex");
    for (std::size_t i = 0; i < list.size(); ++i) {
      array[static_cast<std::size_t>(arrayIndex) + i] = KeyValuePair(list[i].Key, list[i].Value);
    }
  }

  // Traversal of the entries in list order; the dictionary must not change during it.
  const_iterator begin() const { return list.begin(); }
  const_iterator end() const { return list.end(); }

  // Saving writes the entry list as it stands.
  void OnBeforeSave() {}
  // The loader replaced the entry list: the index is rebuilt from it on next use.
  void OnAfterLoad() { _keyPositions.reset(); }
  // The saved state, for the content loader and the editor; call OnAfterLoad after changing it.
  std::vector<SerializableKeyValuePair>& SerializedEntries() { return list; }
  const std::vector<SerializableKeyValuePair>& SerializedEntries() const { return list; }

 private:
  using Positions = std::unordered_map<TKey, std::uint32_t>;

  // The index, built from the list on first use; a later duplicate key wins over an earlier one.
  Positions& KeyPositions() const {
    if (!_keyPositions) {
      Positions& positions = _keyPositions.emplace();
      positions.reserve(list.size());
      for (std::size_t i = 0; i < list.size(); ++i) positions[list[i].Key] = static_cast<std::uint32_t>(i);
    }
    return *_keyPositions;
  }

  std::size_t FindOrThrow(const TKey& key) const {
    const auto& positions = KeyPositions();
    const auto found = positions.find(key);
    if (found == positions.end()) throw std::out_of_range("key not found in the dictionary");
    return found->second;
  }

  // The key must be absent.
  void Append(const TKey& key, TValue value) {
    auto& positions = KeyPositions();
    positions[key] = static_cast<std::uint32_t>(list.size());
    try {
      list.emplace_back(key, std::move(value));
    } catch (...) {
      positions.erase(key);
      throw;
    }
  }

  std::vector<SerializableKeyValuePair> list;
  mutable std::optional<Positions> _keyPositions;
};
