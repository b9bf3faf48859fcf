#pragma once
// Errors as values for the scene-file layer: every failure carries a message a user can act on
// (file, object index or field, offending value).
#include <string>
#include <utility>
#include <variant>

namespace gltf {

/// A failure with its message, e.g. "accessor 3: byteOffset 40 + 12 x 16 bytes runs past the end
/// of bufferView 1 (100 bytes)".
struct Error {
  std::string message;
};

/// Either a value or an Error.
template <class T>
class [[nodiscard]] Result {
public:
  Result(T value) : state(std::move(value)) {}
  Result(Error error) : state(std::move(error)) {}

  bool ok() const { return state.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<0>(state); }
  const T& value() const& { return std::get<0>(state); }
  T&& value() && { return std::get<0>(std::move(state)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const Error& error() const { return std::get<1>(state); }

private:
  std::variant<T, Error> state;
};

/// The result of an operation that gives nothing but success or an Error.
class [[nodiscard]] Status {
public:
  Status() = default;
  Status(Error e) : failure(std::move(e.message)), failed(true) {}

  bool ok() const { return !failed; }
  explicit operator bool() const { return ok(); }
  Error error() const { return {failure}; }

private:
  std::string failure;
  bool failed = false;
};

} // namespace gltf
