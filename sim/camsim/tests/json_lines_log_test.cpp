// The simulators' JSON-lines log: one line per entry, "time" first.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "sim/common/json_lines_log.h"

namespace camsim {
namespace json_lines_log_test {

// Writes a handful of awkward entries through the log class and reads the file back as plain lines
// to check its format: one entry per line, "time" at the front, and text that is always valid
// JSON.
std::vector<std::string> linesOf(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(JsonLinesLogTest, EachEntryIsOneLineWithItsTimeFirst) {
  // The process id in the name keeps test runs that happen at the same time from sharing a file.
  const auto path = std::filesystem::temp_directory_path() / ("json_lines_log_test_" + std::to_string(::getpid()));
  {
    // The inner block ends the log's life before the file is read, so its output is complete by
    // then.
    sim::JsonLinesLog log(path);
    ASSERT_TRUE(log.isOpen());
    // The command holds a line break and quotes. They must be written as escapes, or this entry
    // would spread over two lines and the count of four below would be wrong.
    log.write(nlohmann::ordered_json{{"device", "CAM1"}, {"session", 3}, {"command", "get_status.cgi?\n\"x\""}});
    log.write(nlohmann::ordered_json::object());
    log.write(nlohmann::ordered_json{{"event", "e"}, {"time", "given"}});   // keeps its place first and its value
    log.write(nlohmann::ordered_json{{"command", std::string("bad \xff byte")}});  // replaced, not thrown
  }
  const auto lines = linesOf(path);
  std::filesystem::remove(path);
  ASSERT_EQ(lines.size(), 4u);
  const std::regex stamp(R"(^\{"time":"\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z")");
  EXPECT_TRUE(std::regex_search(lines[0], stamp)) << lines[0];
  // The time differs from run to run, so it is matched by pattern and the rest compared exactly
  // from "device" on, which also fixes the order of the keys.
  EXPECT_EQ(lines[0].substr(lines[0].find("\"device\"")),
            R"("device":"CAM1","session":3,"command":"get_status.cgi?\n\"x\""})");
  EXPECT_TRUE(std::regex_search(lines[1], stamp)) << lines[1];
  EXPECT_EQ(lines[1].back(), '}');
  EXPECT_EQ(lines[2], R"({"time":"given","event":"e"})");
  // The lone byte 0xFF is not valid UTF-8 and comes back as U+FFFD, whose UTF-8 bytes are EF BF
  // BD.
  EXPECT_EQ(nlohmann::json::parse(lines[3]).at("command"), "bad \xEF\xBF\xBD byte");
  EXPECT_FALSE(sim::JsonLinesLog("").isOpen());
}

}  // namespace json_lines_log_test
}  // namespace camsim
