// ValueOrFailure: a value, or the ErrorMessage that says why there is none.
//
// The simulator's own form of what the desktop program calls Outcome and Failure
// (base/outcome.h): a separate program without Qt, it holds its message in a std::string, and
// its failure half has a name of its own so that code that sees both (the experiment) never
// takes one for the other.
//
// The simulator reports every failure as a value: the programs turn a message into a line on
// standard error and in the run's log, and nothing throws across the library's boundary.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace simulator {

struct ErrorMessage {
  std::string message;  // complete sentence for the engineer: what was wrong and where
};

template <class T>
class ValueOrFailure {
 public:
  ValueOrFailure(T value) : state_(std::move(value)) {}
  ValueOrFailure(ErrorMessage failure) : state_(std::move(failure)) {}

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }
  const T& value() const& { return std::get<T>(state_); }
  T& value() & { return std::get<T>(state_); }
  T&& value() && { return std::get<T>(std::move(state_)); }
  const std::string& message() const { return std::get<ErrorMessage>(state_).message; }

 private:
  std::variant<T, ErrorMessage> state_;
};

// For operations that return nothing but may fail.
struct Done {};

}  // namespace simulator
