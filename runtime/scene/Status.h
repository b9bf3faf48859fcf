#pragma once
// The outcome of a host-side operation that can fail.
#include <string>
#include <utility>

namespace runtime {

/// Success, or a failure with a message that names the operation, the field and the offending
/// value, so that a user can act on it.
class [[nodiscard]] Status {
public:
  /// Success.
  Status() = default;
  /// A failure carrying message (which should not be empty).
  static Status Error(std::string message) {
    Status s;
    s.failed = true;
    s.text = std::move(message);
    return s;
  }

  bool ok() const { return !failed; }
  explicit operator bool() const { return !failed; }
  /// Empty on success.
  const std::string& message() const { return text; }

private:
  bool failed = false;
  std::string text;
};

} // namespace runtime
