#pragma once

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <utility>

#include "base/KLOVSpareElement.h"
#include "base/klovArray.h"

/// The growable array under every polygon, net and partition.
///
/// **Copies share their elements**: all holders see every edit, growth included, and the storage lives until the last
/// of them goes. `Copy()` gives an independent array. Any number of threads may read, copy and release holders of one
/// array while none edits it. Growth invalidates references and iterators.
template <class T>
class KLOVDynamicArray final : public KLOVArrayFreeCallback {
 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  KLOVDynamicArray() : _header(allocate(1)) {}

  /// `n` copies of `fill`; empty for n < 1.
  KLOVDynamicArray(int n, const T& fill) : _header(allocate(n)) {
    for (int i = 0; i < n; ++i) append(fill);
  }

  /// Copies of `elements`, with room for `spare` more.
  explicit KLOVDynamicArray(std::span<const T> elements, int spare = 0)
      : _header(allocate(static_cast<int>(elements.size()) + spare)) {
    std::uninitialized_copy(elements.begin(), elements.end(), data());
    _header->count = static_cast<int>(elements.size());
  }

  KLOVDynamicArray(std::initializer_list<T> elements)
      : KLOVDynamicArray(std::span<const T>(elements.begin(), elements.size())) {}

  KLOVDynamicArray(const KLOVDynamicArray& other) : _header(klovArrayCopy(other._header)) {}

  KLOVDynamicArray& operator=(const KLOVDynamicArray& other) {
    if (_header != other._header) klovArrayFree(std::exchange(_header, klovArrayCopy(other._header)), this);
    return *this;
  }

  ~KLOVDynamicArray() { klovArrayFree(_header, this); }

  /// An array of its own with a copy of each element. Elements that hold arrays still share those.
  [[nodiscard]] KLOVDynamicArray Copy() const { return KLOVDynamicArray(elements()); }

  /// Leaves the other holders, if there are any, to their old elements and goes on with a `Copy()`.
  void Detach() {
    if (_header->holders.load(std::memory_order_acquire) > 1) *this = Copy();
  }

  bool SharesWith(const KLOVDynamicArray& other) const { return _header == other._header; }

  int Count() const { return klovArrayCount(_header); }

  /// An index outside the array reports a failed check and gives a spare element.
  const T& operator[](int i) const { return has(i) ? data()[i] : klov::detail::spareElement<T>(); }
  T& operator[](int i) { return has(i) ? data()[i] : klov::detail::spareElement<T>(); }

  const T* data() const { return static_cast<const T*>(_header->elements); }
  T* data() { return static_cast<T*>(_header->elements); }
  const T* begin() const { return data(); }
  T* begin() { return data(); }
  const T* end() const { return data() + Count(); }
  T* end() { return data() + Count(); }
  std::span<const T> elements() const { return {begin(), end()}; }
  std::span<T> elements() { return {begin(), end()}; }

  void Reserve(int capacity) { klovArrayReallocSize(_header, capacity); }

  /// Appends in amortised constant time. `value` may be one of the array's own elements. An array that already holds
  /// the largest number of elements reports a failed check and stays as it is.
  void Add(const T& value) {
    if (Count() < _header->capacity) return append(value);
    InsertAt(Count(), value);
  }

  /// Inserts `count` copies of `value`, which may be one of the array's own elements, from index `i` on. An index
  /// outside 0 … `Count()`, or more elements in all than an int counts, reports a failed check, changes nothing and
  /// answers false.
  bool InsertAt(int i, const T& value, int count = 1) {
    if (!klov::detail::check(0 <= i && i <= Count() && count <= kMostElements - Count())) return false;
    if (count < 1) return true;
    const T copy(value);
    std::uninitialized_fill_n(static_cast<T*>(klovArrayInsertAt(_header, i, count)), count, copy);
    return true;
  }

  /// Removes up to `count` elements from index `i` on; nothing for an index outside the array.
  void RemoveAt(int i, int count = 1) {
    if (!has(i) || count < 1) return;
    count = std::min(count, Count() - i);
    std::destroy_n(data() + i, count);
    klovArrayRemoveAt(_header, i, count);
  }

  void Clear() { FreeElements(_header); }
  void Reverse() { std::reverse(begin(), end()); }

 private:
  static constexpr int kMostElements = std::numeric_limits<int>::max();

  static KLOVArrayHeader* allocate(int capacity) {
    return klovArrayAllocate(capacity, sizeof(T), std::is_trivially_copyable_v<T> ? nullptr : &relocate);
  }

  static void relocate(void* to, void* from, int count) {
    const auto moveOne = [&](int i) {
      T* source = static_cast<T*>(from) + i;
      new (static_cast<T*>(to) + i) T(std::move(*source));
      std::destroy_at(source);
    };
    if (std::less<>()(to, from)) {
      for (int i = 0; i < count; ++i) moveOne(i);
    } else {
      for (int i = count - 1; i >= 0; --i) moveOne(i);
    }
  }

  void FreeElements(KLOVArrayHeader* header) final {
    std::destroy_n(static_cast<T*>(header->elements), klovArrayCount(header));
    klovArrayClear(header);
  }

  bool has(int i) const { return klov::detail::isIndex(i, Count()); }

  void append(const T& value) {
    new (end()) T(value);
    ++_header->count;
  }

  KLOVArrayHeader* _header;
};
