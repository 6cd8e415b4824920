// Checks of what the engine keeps true, in builds that ask for them: debug builds and builds
// with OSTREVAN_CHECK_INVARIANTS (the fuzzers'). A broken invariant is a fault of the engine,
// not of the file, so it stops the program at once with the place and the condition.
#pragma once
#include <cstdio>
#include <cstdlib>
#if !defined(NDEBUG) || defined(OSTREVAN_CHECK_INVARIANTS)
#define JET_INVARIANT(cond)                                                              \
  do {                                                                                   \
    if (!(cond)) {                                                                       \
      std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)
#else
#define JET_INVARIANT(cond) \
  do {                      \
  } while (0)
#endif
