// The least a simulator program can do: write a fixed results file into the folder it is given
// (plantresults.json for 3 part types and 10 machines, as docs/simulator-programs.md has it)
// and end. Starting it measures what starting any program costs, against what the experiment
// adds around each start.
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string path = std::string(argv[1]) + "/plantresults.json";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return 2;
  std::fputs("{\"partsFinished\": 10000, \"makespan\": 25000.5, \"partTypes\": [", out);
  for (int k = 0; k < 3; ++k)
    std::fprintf(out, "%s{\"finished\": 3333, \"totalFlowTime\": 123456.75}", k ? ", " : "");
  std::fputs("], \"machines\": [", out);
  for (int i = 0; i < 10; ++i)
    std::fprintf(out, "%s{\"workingTime\": 20000.25, \"repairTime\": 1500.5, \"breakdowns\": 17}",
                 i ? ", " : "");
  std::fputs("]}\n", out);
  return std::fclose(out) == 0 ? 0 : 2;
}
