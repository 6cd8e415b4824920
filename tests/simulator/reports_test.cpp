// The result documents for a run whose rates are not defined: every time zero, so every part
// finished at time 0.
#include <gtest/gtest.h>

#include <map>

#include "simulator/input_files.h"
#include "simulator/reports.h"
#include "simulator/run_preparation.h"
#include "simulator/simulation.h"

namespace simulator {
namespace {

TEST(PlantReports, ARunThatTookNoTimeShowsNoMadeUpRates) {
  auto type = readPartType("10,0,11,1,99,0\r\n", "state", "10,11,0,11,99,0\r\n", "plan", 1);
  ASSERT_TRUE(type.ok()) << type.message();
  Cell cell;
  cell.machines = 1;
  cell.failureRates = {0};
  cell.partTypes = {type.value()};
  RunSettings settings;
  settings.parts = 5;
  const RunResults results = simulate(cell, settings);
  ASSERT_EQ(results.makespan, 0);
  RunDescription run{1,  1, 5, {0}, settings.seed, defaultWorkInProcess(1), settings.meanRepairTime,
                     {}, {}, {}};

  const std::string text = textReport(run, results);
  EXPECT_NE(text.find("Throughput              undefined"), std::string::npos) << text;
  const std::string json = jsonReport(run, results);
  EXPECT_NE(json.find("\"throughput\": null"), std::string::npos) << json;
  EXPECT_NE(json.find("\"utilisation\": null"), std::string::npos) << json;
  const std::string svg = svgChart(run, results);
  EXPECT_EQ(svg.find("nan"), std::string::npos);
  EXPECT_EQ(svg.find("inf"), std::string::npos);
}

// A folder with a part-type file: every report says which part each part type 1..n stands for.
// A file that does not name every part type is not used: a label that may be wrong is worse
// than none.
TEST(PlantReports, APartTypeFileNamesThePartOfEachPartType) {
  const std::map<std::string, std::string> files = {
      {"in/partplantstate1.txt", "10,0,11,1,99,0\r\n"},
      {"in/partprocessplan1.txt", "10,11,1,11,99,2\r\n"},
      {"in/partplantstate2.txt", "10,0,11,1,99,0\r\n"},
      {"in/partprocessplan2.txt", "10,11,1,11,99,3\r\n"}};
  for (const auto& [mapping, named] :
       std::vector<std::pair<std::string, bool>>{{"2 Bushing\r\n6 Panel & frame\r\n", true},
                                                 {"2 Bushing\r\n", false},
                                                 {"", false}}) {
    SCOPED_TRACE(mapping);
    const auto read = [&](const std::string& path) -> ValueOrFailure<std::string> {
      if (path == std::string("in/") + kPartTypeFileName && !mapping.empty()) return mapping;
      const auto it = files.find(path);
      if (it == files.end()) return ErrorMessage{path + ": the file is missing"};
      return it->second;
    };
    auto arguments = parseRunArguments({"in/", "2", "1", "20", "0"});
    ASSERT_TRUE(arguments.ok()) << arguments.message();
    auto prepared = prepareRun(arguments.value(), "in/", 7, read);
    ASSERT_TRUE(prepared.ok()) << prepared.message();
    const RunDescription& run = prepared.value().description;
    RunSettings settings;
    settings.parts = 20;
    const RunResults results = simulate(prepared.value().cell, settings);
    const std::string text = textReport(run, results);
    const std::string json = jsonReport(run, results);
    const std::string svg = svgChart(run, results);
    if (named) {
      EXPECT_NE(text.find("Part types: 1 = part 2 Bushing, 2 = part 6 Panel & frame\n"),
                std::string::npos)
          << text;
      EXPECT_NE(text.find("\n2 = part 6 Panel & frame  "), std::string::npos) << text;
      EXPECT_NE(json.find("\"partTypeParts\": [\"2 Bushing\", \"6 Panel & frame\"]"),
                std::string::npos)
          << json;
      EXPECT_NE(svg.find("part type 2 = part 6 Panel &amp; frame"), std::string::npos);
    } else {
      EXPECT_TRUE(run.partTypeParts.empty());
      EXPECT_EQ(text.find("= part"), std::string::npos) << text;
      EXPECT_EQ(json.find("partTypeParts"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace simulator
