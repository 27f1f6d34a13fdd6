// The simulators as programs: "--help" (or "-h") prints the usage on standard output
// and ends with 0; a bad command line still ends with 2 and the usage on standard error.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

struct ProgramRun {
  int exitCode = -1;
  std::string output;  // standard output only
};

ProgramRun run(const std::string& command) {
  ProgramRun result;
  FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return result;
  std::array<char, 512> buffer{};
  while (const size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) result.output.append(buffer.data(), n);
  const int status = ::pclose(pipe);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

TEST(SimulatorUsageTest, HelpPrintsUsageAndEndsWithZero) {
  const struct {
    std::string program;
    std::string usage;
  } programs[] = {{CORVANE_CAMSIM_PATH, "usage: camsim --fixture FILE"},
                  {CORVANE_CLOUDSIM_PATH, "usage: cloudsim --fixture FILE --cert PEM --key PEM"}};
  for (const auto& p : programs) {
    for (const char* help : {" --help", " -h", " --port 1 --help"}) {
      const ProgramRun result = run(p.program + help);
      EXPECT_EQ(result.exitCode, 0) << p.program << help;
      EXPECT_TRUE(result.output.starts_with(p.usage)) << p.program << help << ": " << result.output;
    }
    const ProgramRun bad = run(p.program + " --bogus 1");
    EXPECT_EQ(bad.exitCode, 2) << p.program;
    EXPECT_EQ(bad.output, "") << p.program;
  }
}

}  // namespace
