// The result documents for a run whose rates are not defined: every time zero, so every part
// finished at time 0.
#include <gtest/gtest.h>

#include "simulator/input_files.h"
#include "simulator/reports.h"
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
                     {}, {}};

  const std::string text = textReport(run, results);
  EXPECT_NE(text.find("Throughput              undefined"), std::string::npos) << text;
  const std::string json = jsonReport(run, results);
  EXPECT_NE(json.find("\"throughput\": null"), std::string::npos) << json;
  EXPECT_NE(json.find("\"utilisation\": null"), std::string::npos) << json;
  const std::string svg = svgChart(run, results);
  EXPECT_EQ(svg.find("nan"), std::string::npos);
  EXPECT_EQ(svg.find("inf"), std::string::npos);
}

}  // namespace
}  // namespace simulator
