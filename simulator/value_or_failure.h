// ValueOrFailure: a value, or the message that says why there is none.
//
// The simulator reports every failure as a value: the programs turn a message into a line on
// standard error and in the run's log, and nothing throws across the library's boundary.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace simulator {

struct Failure {
  std::string message;  // complete sentence for the engineer: what was wrong and where
};

template <class T>
class ValueOrFailure {
 public:
  ValueOrFailure(T value) : state_(std::move(value)) {}
  ValueOrFailure(Failure failure) : state_(std::move(failure)) {}

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }
  const T& value() const& { return std::get<T>(state_); }
  T& value() & { return std::get<T>(state_); }
  T&& value() && { return std::get<T>(std::move(state_)); }
  const std::string& message() const { return std::get<Failure>(state_).message; }

 private:
  std::variant<T, Failure> state_;
};

// For operations that return nothing but may fail.
struct Done {};

}  // namespace simulator
