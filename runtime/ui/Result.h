#pragma once
// A value or the message that says why there is none: how the window layer reports failures to
// its host-side callers.
#include <optional>
#include <string>
#include <utility>

namespace runtime::ui {

/// Either a T or an error E (by default a message with context); test with ok() before value().
template <class T, class E = std::string>
class [[nodiscard]] Result {
public:
  Result(T value) : value_(std::move(value)) {}
  static Result Fail(E error) { return Result(std::nullopt, std::move(error)); }

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  const T& value() const& { return *value_; }
  T& value() & { return *value_; }
  T&& value() && { return std::move(*value_); }
  const T* operator->() const { return &*value_; }
  /// A default E when ok().
  const E& error() const { return error_; }

private:
  Result(std::nullopt_t, E error) : error_(std::move(error)) {}
  std::optional<T> value_;
  E error_;
};

} // namespace runtime::ui
