// Status and Result: how the engine reports errors at its boundary.
//
// The engine never throws across its public interface. Every operation that can fail returns a
// Status (no value) or a Result<T> (a value or a Status). The message is written for a person: it
// names the file, the page, the table, the column or the value that was wrong.
#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace jet {

enum class ErrorCode {
  kOk = 0,
  kNotFound,           // no such file, table, column or row
  kNotADatabase,       // the file is not an Access database at all
  kUnsupportedFormat,  // a database, but of a version the engine does not read (Jet 3, ACE)
  kEncrypted,          // database password or encryption set
  kCorrupt,            // a structure in the file is damaged; the message names the page
  kIo,                 // the operating system refused a read, write, lock or sync
  kReadOnly,           // opened read-only, or the table cannot be written safely
  kLocked,             // another process holds the write lock
  kInvalidValue,       // a value the column cannot take; the message names column and value
  kConstraint,         // a write would break a unique index or primary key
  kUnsupported,        // a feature of the format the engine does not implement
  kUncertain,          // a write whose save the disk may or may not hold: it could neither be
                       // made sure of nor undone (a failing disk); the next open tells
};

class Status {
 public:
  Status() = default;
  Status(ErrorCode code, std::string message) : code_(code), message_(std::move(message)) {}

  static Status Ok() { return Status(); }

  bool ok() const { return code_ == ErrorCode::kOk; }
  ErrorCode code() const { return code_; }
  const std::string& message() const { return message_; }

 private:
  ErrorCode code_ = ErrorCode::kOk;
  std::string message_;
};

// A value of type T, or the Status that says why there is none.
template <typename T>
class Result {
 public:
  Result(T value) : data_(std::move(value)) {}        // NOLINT: implicit on purpose
  Result(Status status) : data_(std::move(status)) {  // NOLINT: implicit on purpose
    assert(!std::get<Status>(data_).ok());
  }

  bool ok() const { return std::holds_alternative<T>(data_); }
  explicit operator bool() const { return ok(); }

  // The error; an Ok status when there is a value.
  Status status() const { return ok() ? Status::Ok() : std::get<Status>(data_); }

  T& value() & { return std::get<T>(data_); }
  const T& value() const& { return std::get<T>(data_); }
  T&& value() && { return std::get<T>(std::move(data_)); }

  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

 private:
  std::variant<T, Status> data_;
};

}  // namespace jet

// Returns early from a function returning Status or Result<T> when `expr` failed.
#define JET_RETURN_IF_ERROR(expr)              \
  do {                                         \
    ::jet::Status jet_status_ = (expr);        \
    if (!jet_status_.ok()) return jet_status_; \
  } while (0)
