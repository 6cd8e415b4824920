// The `plant` and `clear` programs: results and log in the folder, messages for bad input,
// and the folder lock that keeps `clear` from removing what a running `plant` writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "command_line/windows_command_line.h"
#include "simulator/folder_lock.h"
#include "simulator/folder_mapping.h"
#include "simulator/plant_folder.h"
#include "simulator/process_start.h"
#include "simulator/programs.h"
#include "simulator/version.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#endif

namespace simulator {
namespace {

const char* const kResults[] = {"plantresults.txt", "plantresults.json", "plantgantt.svg"};

void writeTwoTypes(const testing::PlantFolder& folder) {
  folder.writePartType(1, "10,0,11,1,12,2,13,4,99,0", "10,11,5,11,12,7,12,13,3,13,99,10");
  folder.writePartType(2, "10,0,11,1,12,4,13,2,14,4,99,0",
                       "10,11,5,11,12,7,12,99,10,10,13,4,13,14,6,14,99,10");
}

TEST(PlantPrograms, PlantWritesReportsAndALog) {
  testing::PlantFolder folder;
  writeTwoTypes(folder);
  std::ostringstream errors;
  ASSERT_EQ(runPlant({folder.dir(), "2", "3", "1000", "0.01", "0,02", "0.05"}, errors), 0)
      << errors.str();
  EXPECT_EQ(errors.str(), "");
  for (const char* name : kResults) EXPECT_TRUE(folder.has(name)) << name;
  EXPECT_FALSE(folder.has("plantresults.txt.writing"));

  const std::string text = folder.read("plantresults.txt");
  EXPECT_NE(text.find("Parts finished          1000"), std::string::npos) << text;
  const std::string json = folder.read("plantresults.json");
  EXPECT_NE(json.find("\"partsFinished\": 1000"), std::string::npos);
  EXPECT_NE(json.find("\"failureRates\": [0.01, 0.02, 0.05]"), std::string::npos) << json;
  EXPECT_EQ(folder.read("plantgantt.svg").rfind("<svg", 0), 0u);
  const std::string log = folder.read("plant.log");
  EXPECT_NE(log.find("progress: 500 of 1000 parts finished"), std::string::npos) << log;
  EXPECT_NE(log.find("results written"), std::string::npos) << log;

  // The JSON and the SVG parse (checked with Python's own parsers, where there is a Python).
  if (std::system("python3 -c 0 >/dev/null 2>&1") == 0) {
    const std::string check =
        "python3 -c \"import json, sys, xml.dom.minidom as x; "
        "json.load(open(sys.argv[1])); x.parse(sys.argv[2])\" " +
        folder.dir() + "plantresults.json " + folder.dir() + "plantgantt.svg";
    EXPECT_EQ(std::system(check.c_str()), 0);
  }

  // The same run again gives the same figures: the seed is fixed.
  ASSERT_EQ(runPlant({folder.dir(), "2", "3", "1000", "0.01", "0,02", "0.05"}, errors), 0);
  EXPECT_EQ(folder.read("plantresults.json"), json);
}

TEST(PlantPrograms, PlantReportsBadInputOnStandardErrorAndInTheLog) {
  using Args = std::vector<std::string>;
  const std::pair<Args, std::string> cases[] = {
      {{"", "2"}, ""},  // folder replaced below
      {{"", "3", "3", "10", "0", "0", "0"}, "partplantstate3.txt: the file is missing"},
      {{"", "2", "3", "10", "0", "x", "0"},
       "argument 6 (RATE2, the failure rate of machine 2): \"x\" is not a number"},
      {{"", "2", "2", "10", "0", "0"},
       "partplantstate1.txt, number 8 (column 19): machine mask 4 names machine 3"},
  };
  for (auto [args, expected] : cases) {
    testing::PlantFolder folder;
    writeTwoTypes(folder);
    folder.write("plantresults.txt", "an earlier run's report");
    args[0] = folder.dir();
    if (expected.empty()) expected = "expected at least 4 arguments, got 2";
    std::ostringstream errors;
    EXPECT_EQ(runPlant(args, errors), 1) << expected;
    EXPECT_NE(errors.str().find(expected), std::string::npos) << errors.str();
    EXPECT_NE(folder.read("plant.log").find("error: "), std::string::npos);
    EXPECT_NE(folder.read("plant.log").find(expected), std::string::npos)
        << folder.read("plant.log");
    // A failed run leaves no results that could pass for its own.
    for (const char* name : kResults) EXPECT_FALSE(folder.has(name)) << name;
    EXPECT_TRUE(folder.has("partplantstate1.txt"));
  }
}

// What the desktop program can pass on is simulated: an empty failure rate is a machine that
// never breaks down, a part type without steps is left out, and the reports say so.
TEST(PlantPrograms, PlantRunsWithAnEmptyRateAndAPartTypeWithoutSteps) {
  testing::PlantFolder folder;
  writeTwoTypes(folder);
  folder.writePartType(3, "10,0,99,0", "");
  std::ostringstream errors;
  ASSERT_EQ(runPlant({folder.dir(), "3", "3", "1000", "0.01", "", "0.05"}, errors), 0)
      << errors.str();
  const std::string text = folder.read("plantresults.txt");
  EXPECT_NE(text.find("No failure rate: machine 2 was given none and never broke down"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Left out: part type 3 has no steps (partprocessplan3.txt is empty)"),
            std::string::npos);
  EXPECT_NE(text.find("Parts finished          1000"), std::string::npos);
  EXPECT_NE(text.find("\n3          left out: no steps\n"), std::string::npos) << text;
  const std::string json = folder.read("plantresults.json");
  EXPECT_NE(json.find("\"machinesWithoutRate\": [2], \"partTypesLeftOut\": [3]"), std::string::npos)
      << json;
  EXPECT_NE(json.find("{\"partType\": 1, \"finished\": 500,"), std::string::npos) << json;
  const std::size_t machine2 = json.find("{\"machine\": 2,");
  ASSERT_NE(machine2, std::string::npos);
  EXPECT_NE(json.substr(machine2, json.find('}', machine2) - machine2).find("\"breakdowns\": 0,"),
            std::string::npos)
      << json;
  EXPECT_NE(folder.read("plant.log").find("part type 3 has no steps"), std::string::npos);

  // An empty process plan beside a plant state that lists steps is still refused.
  folder.writePartType(3, "10,0,11,1,99,0", "");
  EXPECT_EQ(runPlant({folder.dir(), "3", "3", "10", "0", "0", "0"}, errors), 1);
  EXPECT_NE(errors.str().find("partprocessplan3.txt: no plan leads from state 10 to state 99"),
            std::string::npos);
}

TEST(PlantPrograms, PlantSaysWhyARunHasNothingToSimulate) {
  using Args = std::vector<std::string>;
  const std::pair<Args, std::string> cases[] = {
      {{"", "2", "3", "0", "0", "0", "0"},
       "the number of parts to simulate (argument 4, NPARTS) is 0"},
      {{"", "2", "3", "-32768", "0", "0", "0"},
       "the number of parts to simulate (argument 4, NPARTS) is -32768; a run needs at least 1 "
       "part"},
      {{"", "2", "0", "10"}, "the run uses no machine (argument 3, NMACHINES, is 0)"},
      {{"", "1", "3", "10", "0", "0", "0"},
       "the run's only part type has no steps (its process-plan file partprocessplan1.txt is "
       "empty)"},
      {{"", "2", "3", "10", "0", "0", "0"},
       "none of the run's part types has steps (their process-plan files "
       "partprocessplan1.txt to partprocessplan2.txt are empty)"},
  };
  for (auto [args, expected] : cases) {
    testing::PlantFolder folder;
    folder.writePartType(1, "10,0,99,0", "");
    folder.writePartType(2, "10,0,99,0", "");
    folder.write("plantresults.txt", "an earlier run's report");
    args[0] = folder.dir();
    std::ostringstream errors;
    EXPECT_EQ(runPlant(args, errors), 3) << expected;
    EXPECT_NE(errors.str().find("nothing to simulate: " + expected), std::string::npos)
        << errors.str();
    EXPECT_NE(folder.read("plant.log").find("nothing to simulate: " + expected), std::string::npos);
    for (const char* name : kResults) EXPECT_FALSE(folder.has(name)) << name;
  }
}

TEST(PlantPrograms, ClearRemovesOnlyThePreviousRunsResults) {
  testing::PlantFolder folder;
  writeTwoTypes(folder);
  std::ostringstream errors, output;
  const auto beforeTheRun = std::chrono::system_clock::now() - std::chrono::minutes(1);
  ASSERT_EQ(runPlant({folder.dir(), "2", "3", "100", "0", "0", "0"}, errors), 0) << errors.str();
  EXPECT_FALSE(folder.has(kLockFileName)) << "the run left its lock file";
  folder.write("plantresults.txt.writing", "left by a crashed run");
  folder.write("notes.txt", "the engineer's own file");
  const auto afterTheRun = std::chrono::system_clock::now() + std::chrono::seconds(1);

  {
    // A plant run holds the lock: clear leaves everything alone.
    auto running = FolderLock::acquire(folder.dir(), FolderLock::Wait::No);
    ASSERT_TRUE(running.ok()) << running.message();
    EXPECT_EQ(runClear({folder.dir()}, output, errors, afterTheRun), 0);
    EXPECT_NE(output.str().find("a simulation run is under way"), std::string::npos)
        << output.str();
    EXPECT_TRUE(folder.has("plantresults.txt"));
    EXPECT_TRUE(folder.has("plantresults.txt.writing"));
  }
  // A clear that started before the run (and got to work only after it) keeps its results.
  EXPECT_EQ(runClear({folder.dir()}, output, errors, beforeTheRun), 0) << errors.str();
  for (const char* name : kResults) EXPECT_TRUE(folder.has(name)) << name;
  EXPECT_TRUE(folder.has("plant.log"));
  EXPECT_FALSE(folder.has("plantresults.txt.writing"));

  EXPECT_EQ(runClear({folder.dir()}, output, errors, afterTheRun), 0) << errors.str();
  for (const char* name : kResults) EXPECT_FALSE(folder.has(name)) << name;
  EXPECT_FALSE(folder.has("plant.log"));
  for (const char* kept : {"notes.txt", "partplantstate1.txt", "partprocessplan2.txt"}) {
    EXPECT_TRUE(folder.has(kept)) << kept;
  }
}

TEST(PlantPrograms, TheProcessStartIsAMomentJustPast) {
  const auto start = processStartTime();
  const auto now = std::chrono::system_clock::now();
  EXPECT_LE(start, now);
  EXPECT_GT(start, now - std::chrono::hours(1));
}

TEST(PlantPrograms, TheDriveFolderMapsLikeTheDesktopProgramsPaths) {
#ifdef _WIN32
  GTEST_SKIP() << "on Windows the folder is used as it stands";
#else
  const char* saved = std::getenv("XDG_DATA_HOME");
  const std::string previous = saved ? saved : "";
  setenv("XDG_DATA_HOME", "/data/home", 1);
  const std::pair<const char*, const char*> cases[] = {
      {"c:/files/", "/data/home/Ostrevan/drive_c/files/"},
      {"c:\\files\\", "/data/home/Ostrevan/drive_c/files/"},
      {"C:/files", "/data/home/Ostrevan/drive_c/files/"},
      {"c:/../files/./", "/data/home/Ostrevan/drive_c/files/"},
      {"/tmp/run", "/tmp/run/"},
      {"/tmp/run/", "/tmp/run/"},
  };
  for (const auto& [given, expected] : cases) {
    auto local = localFolder(given);
    ASSERT_TRUE(local.ok()) << given;
    EXPECT_EQ(local.value(), expected) << given;
  }
  setenv("XDG_DATA_HOME", "relative/not/used", 1);  // only an absolute path counts
  const char* home = std::getenv("HOME");
  if (home != nullptr) {
    EXPECT_EQ(localFolder("c:/files/").value(),
              std::string(home) + "/.local/share/Ostrevan/drive_c/files/");
  }
  if (saved)
    setenv("XDG_DATA_HOME", previous.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
#endif
}

}  // namespace
}  // namespace simulator

namespace simulator {
namespace {

// Runs a built program with `arguments`, its standard output or error (by `stream`, 1 or 2)
// into `output`, and gives its exit code. On Windows through CreateProcess with the command
// line the desktop program's launch builds; elsewhere through the shell, each argument quoted.
int runProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& output, int stream) {
#ifdef _WIN32
  std::string line =
      cmdline::quoteArgument(program + ".exe") + " " + cmdline::joinArguments(arguments);
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE file = CreateFileA(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = stream == 1 ? file : GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = stream == 2 ? file : GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &process);
  CloseHandle(file);
  if (!started) return -1;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
#else
  auto quoted = [](const std::string& text) {
    std::string result = "'";
    for (char c : text) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
  };
  std::string command = quoted(program);
  for (const std::string& argument : arguments) command.append(" ").append(quoted(argument));
  command += (stream == 1 ? " >" : " 2>") + quoted(output);
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

// The built programs, as the desktop program starts them: arguments reach runPlant and
// runClear unchanged (a folder with a blank among them), errors reach standard error, and the
// version line marks them for the installer.
TEST(PlantPrograms, TheBuiltProgramsRunFromTheirCommandLines) {
  const std::string bin = std::string(OSTREVAN_BINARY_DIR) + "/simulator/";
  testing::PlantFolder parent;
  std::filesystem::create_directories(parent.path("run folder"));
  const std::string dir = parent.dir() + "run folder/";
  auto write = [&](const std::string& name, const std::string& content) {
    parent.write("run folder/" + name, content);
  };
  auto read = [&](const std::string& name) { return parent.read("run folder/" + name); };
  write("partplantstate1.txt", "10,0,11,1,12,2,13,4,99,0\r\n");
  write("partprocessplan1.txt", "10,11,5,11,12,7,12,13,3,13,99,10\r\n");
  write("partplantstate2.txt", "10,0,11,1,12,4,13,2,14,4,99,0\r\n");
  write("partprocessplan2.txt", "10,11,5,11,12,7,12,99,10,10,13,4,13,14,6,14,99,10\r\n");
  const std::string errors = dir + "stderr.txt";
  EXPECT_EQ(runProgram(bin + "plant", {dir, "2", "3", "50", "0.01", "0.01", "0.01"}, errors, 2), 0);
  EXPECT_TRUE(std::filesystem::exists(dir + "plantresults.json"));
  EXPECT_EQ(read("stderr.txt"), "");

  EXPECT_NE(runProgram(bin + "plant", {dir, "2", "3", "50", "0.01", "0.01"}, errors, 2), 0);
  EXPECT_NE(read("stderr.txt").find("plant: error: NMACHINES is 3"), std::string::npos)
      << read("stderr.txt");
  // A rate with a blank stays one argument, and is refused as one.
  EXPECT_NE(runProgram(bin + "plant", {dir, "2", "3", "50", "0.01", "0 .5", "0.01"}, errors, 2), 0);
  EXPECT_NE(read("stderr.txt").find("\"0 .5\" is not a number"), std::string::npos)
      << read("stderr.txt");

  // clear keeps what was written after (or just before) it started; an hour-old log goes.
  std::filesystem::last_write_time(
      dir + "plant.log", std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  EXPECT_EQ(runProgram(bin + "clear", {dir}, parent.dir() + "clear.txt", 1), 0);
  EXPECT_FALSE(std::filesystem::exists(dir + "plant.log"));
  EXPECT_TRUE(std::filesystem::exists(dir + "partplantstate1.txt"));

  EXPECT_EQ(runProgram(bin + "clear", {"--version"}, parent.dir() + "version.txt", 1), 0);
#ifdef _WIN32
  const char* const newline = "\r\n";  // standard output in text mode
#else
  const char* const newline = "\n";
#endif
  EXPECT_EQ(parent.read("version.txt"), std::string(kVersionLine) + newline);
}

}  // namespace
}  // namespace simulator
