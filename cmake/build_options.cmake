# What a build makes, one switch per kind of product, and how strictly it compiles.
#
#   OSTREVAN_BUILD_DESKTOP       the desktop program `ostrevan`: its screens, the part-mix window,
#                                their tests and benchmarks (Qt Widgets); off without the next
#   OSTREVAN_BUILD_QT_TOOLS      the layers above the engine (Qt Core) and the programs on them
#                                that open no window: ostrevan-experiment, ostrevan-initdb with
#                                the program's path mapping, and their tests
#   OSTREVAN_BUILD_TESTS         the tests (GoogleTest, QtTest with the Qt parts)
#   OSTREVAN_BUILD_BENCH         the benchmarks (when Google Benchmark is installed)
#   OSTREVAN_FUZZ                only the engine and its libFuzzer targets (clang); every other
#                                switch is then ignored
#   OSTREVAN_WARNINGS_AS_ERRORS  a warning in the project's own code fails its build
#
# With the Qt tools off (and so the desktop program) a build makes what needs no Qt: the engine
# with ostrevan-mdb, the stand-in simulator, the plant schema, the Windows command-line rule
# and, on Windows, ostrevan-initdb with the fixed paths as written. That is the Windows build.

# The switch of earlier builds turned both Qt parts on or off; a cache or command line that
# still gives it keeps that meaning.
if(DEFINED OSTREVAN_BUILD_GUI)
  message(DEPRECATION "OSTREVAN_BUILD_GUI is now OSTREVAN_BUILD_DESKTOP and "
                      "OSTREVAN_BUILD_QT_TOOLS; both are set to ${OSTREVAN_BUILD_GUI}")
  set(OSTREVAN_BUILD_DESKTOP ${OSTREVAN_BUILD_GUI} CACHE BOOL "" FORCE)
  set(OSTREVAN_BUILD_QT_TOOLS ${OSTREVAN_BUILD_GUI} CACHE BOOL "" FORCE)
  unset(OSTREVAN_BUILD_GUI CACHE)
endif()

include(CMakeDependentOption)
option(OSTREVAN_BUILD_QT_TOOLS
       "Build the Qt Core layers and the programs without windows over them" ON)
# The screens sit on the Qt Core layers: without them there is no desktop program.
cmake_dependent_option(OSTREVAN_BUILD_DESKTOP
                       "Build the desktop program, its screens and their tests" ON
                       "OSTREVAN_BUILD_QT_TOOLS" OFF)
option(OSTREVAN_BUILD_TESTS "Build the tests" ON)
option(OSTREVAN_BUILD_BENCH "Build the benchmarks" ON)
option(OSTREVAN_FUZZ "Build only the engine and its libFuzzer targets (needs clang)" OFF)
option(OSTREVAN_WARNINGS_AS_ERRORS "Fail on a warning in the project's own code" OFF)

# The project's warning set, for every target made here. Headers of Qt and GoogleTest come in
# as SYSTEM include folders (imported targets, or GoogleTest's sources added as SYSTEM), so
# their warnings are not reported and cannot fail the build.
if(MSVC)
  add_compile_options(/W4)
else()
  add_compile_options(-Wall -Wextra -Wpedantic)
endif()
# Targets created from here on take COMPILE_WARNING_AS_ERROR from this; third-party code built
# inside the tree (GoogleTest's sources in a cross build) is added with it switched off.
set(CMAKE_COMPILE_WARNING_AS_ERROR ${OSTREVAN_WARNINGS_AS_ERRORS})
