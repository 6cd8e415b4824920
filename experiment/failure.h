// The experiment reports failure with the application's Outcome (base/outcome.h), as the plant-
// run layer under it does. Much of it is plain C++ over the simulator's core, whose messages are
// std::string: these two turn such a message into a failure, and a failure's message back.
#pragma once

#include <string>

#include "base/outcome.h"

namespace experiment {

inline Failure failure(const std::string& message) { return fail(QString::fromStdString(message)); }

template <typename T>
std::string messageOf(const Outcome<T>& outcome) {
  return outcome.message().toStdString();
}

}  // namespace experiment
