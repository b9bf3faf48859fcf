#pragma once
// The host side's one way of saying that an operation failed: a value or an error that carries a
// message a user can act on and where it happened. The module itself keeps its 1/0 results.
#include <string>
#include <utility>
#include <variant>

namespace base {

/// Why an operation failed: message names the fault and the offending value ("accessor 3:
/// byteOffset 40 runs past the end of bufferView 1"); context says where ("'scene.gltf'"), empty
/// when the message already does.
struct Error {
  Error() = default;
  explicit Error(std::string text, std::string where = {}) : message(std::move(text)), context(std::move(where)) {}

  std::string message;
  std::string context;

  /// "context: message", or the message alone without a context.
  std::string What() const { return context.empty() ? message : context + ": " + message; }
  /// The same error, said to have happened in where (kept when it already names a place).
  Error In(std::string where) const& {
    Error e = *this;
    if (e.context.empty()) e.context = std::move(where);
    return e;
  }
};

/// Prints What() on any stream (test messages, logs).
template <class Stream>
auto operator<<(Stream& out, const Error& e) -> decltype(out << e.message) {
  return out << e.What();
}

/// Either a T or an E (by default an Error); test ok() before value().
template <class T, class E = Error>
class [[nodiscard]] Result {
public:
  Result(T value) : state(std::in_place_index<0>, std::move(value)) {}
  Result(E error) : state(std::in_place_index<1>, std::move(error)) {}
  /// A failure, where T and E could be told apart only by naming the alternative.
  static Result Fail(E error) { return Result(std::move(error)); }

  bool ok() const { return state.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state); }
  const T& value() const& { return std::get<0>(state); }
  T&& value() && { return std::get<0>(std::move(state)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  /// Only when !ok().
  const E& error() const { return std::get<1>(state); }

private:
  std::variant<T, E> state;
};

/// Success, or an E.
template <class E>
class [[nodiscard]] Result<void, E> {
public:
  Result() = default;
  Result(E error) : failure(std::move(error)), failed(true) {}
  static Result Fail(E error) { return Result(std::move(error)); }

  bool ok() const { return !failed; }
  explicit operator bool() const { return ok(); }
  /// Only when !ok().
  const E& error() const { return failure; }

private:
  E failure{};
  bool failed = false;
};

/// The result of an operation that gives nothing but success or an Error.
using Status = Result<void>;

} // namespace base
