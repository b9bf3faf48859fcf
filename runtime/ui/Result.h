#pragma once
// A value or the message that says why there is none: how the window layer reports failures to
// its host-side callers.
#include <optional>
#include <string>
#include <utility>

namespace runtime::ui {

/// Either a T or an error message with context; test with ok() before value().
template <class T>
class [[nodiscard]] Result {
public:
  Result(T value) : value_(std::move(value)) {}
  static Result Fail(std::string message) { return Result(std::nullopt, std::move(message)); }

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  const T& value() const& { return *value_; }
  T& value() & { return *value_; }
  T&& value() && { return std::move(*value_); }
  const T* operator->() const { return &*value_; }
  /// Empty when ok().
  const std::string& error() const { return error_; }

private:
  Result(std::nullopt_t, std::string message) : error_(std::move(message)) {}
  std::optional<T> value_;
  std::string error_;
};

} // namespace runtime::ui
