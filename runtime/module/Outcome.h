#pragma once
#include <string>
#include <utility>
#include <variant>

namespace runtime {

/// Why an operation failed, in words a user can act on (file, field, offending value).
struct Failure {
  std::string message;
};

/// A value, or the Failure that prevented it.
template <class T>
class [[nodiscard]] Outcome {
public:
  Outcome(T value) : state(std::in_place_index<0>, std::move(value)) {}
  Outcome(Failure failure) : state(std::in_place_index<1>, std::move(failure)) {}

  bool Ok() const { return state.index() == 0; }
  explicit operator bool() const { return Ok(); }

  /// The value; only when Ok().
  T& Value() & { return std::get<0>(state); }
  const T& Value() const& { return std::get<0>(state); }
  T&& Value() && { return std::get<0>(std::move(state)); }
  T* operator->() { return &Value(); }
  const T* operator->() const { return &Value(); }
  T& operator*() & { return Value(); }
  const T& operator*() const& { return Value(); }

  /// The failure's message; only when !Ok().
  const std::string& Error() const { return std::get<1>(state).message; }

private:
  std::variant<T, Failure> state;
};

} // namespace runtime
