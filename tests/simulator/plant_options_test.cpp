// Whether `plant` opens its window: its own options and the environment's display.
#include <gtest/gtest.h>

#include <map>

#include "simulator/plant_options.h"

namespace simulator {
namespace {

TEST(PlantOptions, TheWindowOptionsComeBeforeTheRunsArguments) {
  const PlantOptions plain = plantOptions({"c:/files/", "1", "1", "10", "0"});
  EXPECT_FALSE(plain.noWindow);
  EXPECT_FALSE(plain.closeWhenDone);
  EXPECT_EQ(plain.args.size(), 5u);

  const PlantOptions both = plantOptions({"--close-when-done", "--no-window", "dir", "1"});
  EXPECT_TRUE(both.noWindow);
  EXPECT_TRUE(both.closeWhenDone);
  EXPECT_EQ(both.args, (std::vector<std::string>{"dir", "1"}));

  // After DIR an option's text is an argument of the run, refused there.
  EXPECT_EQ(plantOptions({"dir", "--no-window"}).args,
            (std::vector<std::string>{"dir", "--no-window"}));
  EXPECT_FALSE(plantOptions({"dir", "--no-window"}).noWindow);
}

// On Windows the desktop program's command line is one text: an empty failure rate is two
// spaces in a row, or a space at the end.
TEST(PlantOptions, APlainCommandLineKeepsItsEmptyArguments) {
  using Args = std::vector<std::string>;
  EXPECT_EQ(plainCommandLineArguments("c:/files/plant c:/files/ 1 3 100 0.01  0.05"),
            (Args{"c:/files/", "1", "3", "100", "0.01", "", "0.05"}));
  EXPECT_EQ(plainCommandLineArguments("c:/files/plant c:/files/ 1 2 100 0.01 "),
            (Args{"c:/files/", "1", "2", "100", "0.01", ""}));
  EXPECT_EQ(plainCommandLineArguments("c:/files/plant c:/files/ 2 0 10"),
            (Args{"c:/files/", "2", "0", "10"}));
  EXPECT_EQ(plainCommandLineArguments("plant"), Args{});
  EXPECT_EQ(plainCommandLineArguments("\"C:\\Program Files\\plant.exe\" c:/files/ 1 1 10 "),
            (Args{"c:/files/", "1", "1", "10", ""}));
  EXPECT_FALSE(plainCommandLineArguments("plant \"c:/my files/\" 1 1 10 0").has_value());
  EXPECT_FALSE(plainCommandLineArguments("plant c:/files/ 1 1 10 \"\"").has_value());
}

TEST(PlantOptions, AWindowNeedsADisplay) {
#if defined(_WIN32) || defined(__APPLE__)
  GTEST_SKIP() << "there is always a display";
#else
  using Environment = std::map<std::string, std::string>;
  const std::pair<Environment, bool> cases[] = {
      {{}, false},
      {{{"DISPLAY", ""}}, false},
      {{{"DISPLAY", ":0"}}, true},
      {{{"WAYLAND_DISPLAY", "wayland-0"}}, true},
      {{{"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "offscreen"}}, false},
      {{{"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "minimal"}}, false},
      {{{"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "xcb"}}, true},
  };
  for (const auto& testCase : cases) {
    // A named reference, not a structured binding: a lambda may not capture a binding in C++20.
    const Environment& environment = testCase.first;
    const bool expected = testCase.second;
    const bool available = displayAvailable([&](const char* name) -> const char* {
      const auto found = environment.find(name);
      return found == environment.end() ? nullptr : found->second.c_str();
    });
    EXPECT_EQ(available, expected) << environment.size();
  }
#endif
}

}  // namespace
}  // namespace simulator
