#pragma once
// Raw values read from the front of a fuzz input, for targets whose input is a structure rather
// than a file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

/// Reads the next value of type T from the input, zero (or its remaining bytes) past its end.
class FuzzBytes {
public:
  FuzzBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  template <class T>
  T Next() {
    T value{};
    const std::size_t n = std::min(sizeof(T), size_ - at_);
    std::memcpy(&value, data_ + at_, n);
    at_ += n;
    return value;
  }
  /// The bytes not read yet.
  std::size_t Left() const { return size_ - at_; }

private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};
