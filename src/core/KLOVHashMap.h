#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "core/KLOVDynamicArray.h"

namespace klov::detail {

/// Spreads the bits of `key`, with `seed` shifted into it in the first step.
constexpr std::uint32_t mixBits(std::uint32_t key, std::uint32_t seed) {
  const auto shiftDown = [](std::uint32_t k, int bits) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(k) >> bits);
  };
  key += ~(seed << 15);
  key ^= shiftDown(key, 10);
  key *= 9;
  key ^= shiftDown(key, 6);
  key += ~(key << 11);
  return key ^ shiftDown(key, 16);
}

constexpr std::uint32_t mixBits(std::uint32_t key) { return mixBits(key, key); }

/// The hash of an integer, of a pointer, or of a key class that offers an integer `HashSeed()`.
template <class K>
std::uint32_t defaultHash(const K& key) {
  if constexpr (std::is_pointer_v<K>) {
    const auto address = reinterpret_cast<std::uint64_t>(key);
    return mixBits(mixBits(static_cast<std::uint32_t>(address)), mixBits(static_cast<std::uint32_t>(address >> 32)));
  } else if constexpr (std::is_integral_v<K>) {
    return mixBits(static_cast<std::uint32_t>(key));
  } else {
    return defaultHash(key.HashSeed());
  }
}

}  // namespace klov::detail

/// A hash map with open addressing and linear probing. It takes no lock, and a lookup allocates nothing.
///
/// Copies share their slots, so a value replaced in place is seen by all of them; a copy that adds or removes entries
/// first takes slots of its own.
template <class K, class V>
class KLOVHashMap {
 public:
  using Hash = std::uint32_t (*)(const K*);
  using Equal = bool (*)(const K*, const K*);

  static constexpr int kDefaultSize = 12;

  /// An empty map that takes `n` entries before it grows. Null functions stand for the default hash and `==`. An `n`
  /// whose slots would not fit in an int is a failed check and gives the default size.
  explicit KLOVHashMap(int n = kDefaultSize, Hash hash = nullptr, Equal equal = nullptr)
      : KLOVHashMap(Slots{capacityFor(n)}, hash, equal) {}

  int Count() const { return _count; }
  int Capacity() const { return _keys.Count(); }

  /// The slot of `key`, or −1.
  int FindIndex(const K& key) const {
    const int slot = probe(_keys, _used, key);
    return slot >= 0 && _used[slot] ? slot : -1;
  }

  bool IsUsed(int slot) const { return _used[slot]; }
  const V& ValueAt(int slot) const { return _values[slot]; }
  V& ValueAt(int slot) { return _values[slot]; }

  /// The value of `key`, or null. Adding or removing an entry invalidates it.
  const V* Find(const K& key) const {
    const int slot = FindIndex(key);
    return slot < 0 ? nullptr : &_values[slot];
  }
  V* Find(const K& key) { return const_cast<V*>(std::as_const(*this).Find(key)); }

  /// False, with the stored value kept, if `key` is present. Amortised constant time.
  bool Add(K key, V value) {
    if (static_cast<float>(_count + 1) > static_cast<float>(Capacity()) * kLoadFactor) Rehash(2 * Capacity());
    detach();
    const bool added = AddToSlots(_keys, _values, _used, key, value);
    if (added) ++_count;
    return added;
  }

  /// Stores the pair in the given slots, unless the key is present or no slot is free. The count stays.
  bool AddToSlots(KLOVDynamicArray<K>& keys, KLOVDynamicArray<V>& values, KLOVDynamicArray<bool>& used, const K& key,
                  const V& value) const {
    const int slot = probe(keys, used, key);
    if (slot < 0 || used[slot]) return false;
    keys[slot] = key;
    values[slot] = value;
    used[slot] = true;
    return true;
  }

  /// Spreads the entries over `capacity` slots. Too few to leave one free is a failed check.
  void Rehash(int capacity) {
    if (!klov::detail::check(capacity > _count)) return;
    KLOVDynamicArray<K> keys(capacity, K());
    KLOVDynamicArray<V> values(capacity, V());
    KLOVDynamicArray<bool> used(capacity, false);
    for (int slot = 0; slot < Capacity(); ++slot) {
      if (_used[slot]) AddToSlots(keys, values, used, _keys[slot], _values[slot]);
    }
    _keys = keys;
    _values = values;
    _used = used;
  }

  /// False if `key` is absent.
  bool Remove(const K& key) {
    const int removed = FindIndex(key);
    if (removed < 0) return false;
    detach();
    release(removed);
    --_count;
    // The entries behind the gap may have probed across it.
    for (int slot = (removed + 1) % Capacity(); _used[slot]; slot = (slot + 1) % Capacity()) {
      const K movedKey = _keys[slot];
      if (probe(_keys, _used, movedKey) == slot) continue;
      AddToSlots(_keys, _values, _used, movedKey, _values[slot]);
      release(slot);
    }
    return true;
  }

  /// Back to the empty map of the default size.
  void Clear() { *this = KLOVHashMap(kDefaultSize, _hash, _equal); }

 private:
  static constexpr float kLoadFactor = 0.75F;

  struct Slots {
    int count;
  };

  KLOVHashMap(Slots slots, Hash hash, Equal equal)
      : _keys(slots.count, K()), _values(slots.count, V()), _used(slots.count, false), _hash(hash), _equal(equal) {}

  static int capacityFor(int n) {
    const double slots = std::max(n, 0) * (4.0 / 3.0);
    if (!klov::detail::check(slots < std::numeric_limits<int>::max())) return capacityFor(kDefaultSize);
    return static_cast<int>(slots) + 1;
  }

  /// The slot that holds `key`, else the free slot where it belongs, else −1.
  int probe(const KLOVDynamicArray<K>& keys, const KLOVDynamicArray<bool>& used, const K& key) const {
    const int capacity = keys.Count();
    if (capacity == 0) return -1;
    const std::uint32_t hash = _hash ? _hash(&key) : klov::detail::defaultHash(key);
    int slot = static_cast<int>(hash % static_cast<std::uint32_t>(capacity));
    for (int tried = 0; tried < capacity; ++tried) {
      if (!used[slot] || (_equal ? _equal(&keys[slot], &key) : keys[slot] == key)) return slot;
      if (++slot == capacity) slot = 0;
    }
    return -1;
  }

  void release(int slot) {
    _keys[slot] = K();
    _values[slot] = V();
    _used[slot] = false;
  }

  void detach() {
    _keys.Detach();
    _values.Detach();
    _used.Detach();
  }

  KLOVDynamicArray<K> _keys;
  KLOVDynamicArray<V> _values;
  KLOVDynamicArray<bool> _used;
  Hash _hash;
  Equal _equal;
  int _count = 0;
};
