// Outcome: how the layers above the engine report failure, as the engine does with jet::Status.
//
// An operation that can fail returns an Outcome<T> (a value, or the failure) or an Outcome<>
// (nothing, or the failure). A failure carries one message for the user, complete as it stands:
// sentences that say what went wrong and what was kept, so a screen shows it without adding to
// it and a command-line program prints it. Nothing reports failure by an empty text or a flag.
// The one exception in form: the conversions of a single value for its column (typed::convert,
// columnfit::fit) fail with a clause ("\"abc\" is not a number"), which their callers set
// inside the sentence that names the field.
//
//   Outcome<int> written = runtable::replaceAll(database, records);
//   if (!written) return fail(written.message());
#pragma once

#include <QString>
#include <cassert>
#include <optional>
#include <utility>

// The failure half of an Outcome: made by fail(), taken by an Outcome of any kind.
struct Failure {
  QString message;
};

inline Failure fail(QString message) { return Failure{std::move(message)}; }

template <typename T = void>
class [[nodiscard]] Outcome {
 public:
  Outcome(T value) : value_(std::move(value)) {}                     // NOLINT: implicit on purpose
  Outcome(Failure failure) : message_(std::move(failure.message)) {  // NOLINT: implicit on purpose
    assert(!message_.isEmpty());
  }

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  // The message of a failure; empty on success.
  const QString& message() const { return message_; }
  // The failure again, to hand on from a function with another kind of Outcome.
  Failure failure() const { return Failure{message_}; }

  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }

 private:
  std::optional<T> value_;
  QString message_;
};

template <>
class [[nodiscard]] Outcome<void> {
 public:
  Outcome() = default;                                                              // success
  Outcome(Failure failure) : failed_(true), message_(std::move(failure.message)) {  // NOLINT
    assert(!message_.isEmpty());
  }

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const QString& message() const { return message_; }
  Failure failure() const { return Failure{message_}; }

 private:
  bool failed_ = false;
  QString message_;
};
