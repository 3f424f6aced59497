#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <span>

namespace klov::detail {

/// Scratch space of a fixed size: on the stack up to `Inline` elements, on the heap beyond. The elements are
/// default-initialised, so numbers hold no value until they are written.
template <class T, std::size_t Inline>
class SmallBuffer {
 public:
  explicit SmallBuffer(std::size_t size) : _size(size) {
    if (size > Inline) [[unlikely]] {
      _data = std::allocator<T>().allocate(size);
    }
    std::uninitialized_default_construct_n(_data, size);
  }
  SmallBuffer(const SmallBuffer&) = delete;
  SmallBuffer& operator=(const SmallBuffer&) = delete;
  ~SmallBuffer() {
    std::destroy_n(_data, _size);
    if (_size > Inline) std::allocator<T>().deallocate(_data, _size);
  }

  T* data() { return _data; }
  const T* data() const { return _data; }
  T& operator[](std::size_t i) { return _data[i]; }
  const T& operator[](std::size_t i) const { return _data[i]; }
  std::span<T> elements() { return {_data, _size}; }
  std::span<const T> elements() const { return {_data, _size}; }

 private:
  alignas(T) std::byte _storage[Inline * sizeof(T)];
  T* _data = reinterpret_cast<T*>(_storage);
  std::size_t _size;
};

}  // namespace klov::detail
