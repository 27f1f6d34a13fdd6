// Fuzz target: any bytes as the file-player bridge's first request line. Reading never
// throws or crashes; an accepted request writes JSON that reads back to the same
// request.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/json_util.h"
#include "fuzz_target.h"
#include "shell/startup/file_player_open_request.h"

// Reads the bytes as a request, writes an accepted one with toJson and reads that back. A lost or
// changed entryFile, playlist or focusOnly aborts, which the fuzzer reports as a crash.
int fuzz_file_bridge_line_input(const uint8_t* data, size_t size) {
  const QByteArray line(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const shell::RequestLineVerdict verdict = shell::readRequestLine(line);
  if (verdict.kind == shell::RequestLineVerdict::Kind::accepted) {
    const auto again = shell::filePlayerOpenRequestFromJson(shell::toJson(verdict.request));
    if (!again || again->entryFile != verdict.request.entryFile || again->playlist != verdict.request.playlist ||
        again->focusOnly != verdict.request.focusOnly)
      std::abort();
  }
  // Runs whatever the verdict was, so bytes that parse as JSON of another shape reach
  // openedFilePaths too. The result is dropped: only a crash or an escaping exception counts here.
  if (const auto value = core::json::parseBounded(line.toStdString(), 16)) (void)shell::openedFilePaths(*value);
  return 0;
}

// The seeds hold a full request, one without a playlist, a blank entryFile, a playlist that is a
// text instead of an array, a bare array mixing paths with a number, and bytes that are not valid
// UTF-8.
std::vector<std::string> fuzz_file_bridge_line_seeds() {
  return {R"({"entryFile":"/v/a.mp4","playlist":["/v/b.mp4"],"focusOnly":false})",
          R"({"focusOnly":true,"entryFile":"x"})",
          R"({"entryFile":"  "})",
          R"({"entryFile":"a","playlist":"b"})",
          R"(["/a.mp4", " /b.png ", 3])",
          "\xff\xfe{}"};
}

// Defined in smoke_plan.cpp; the two signatures have to stay the same or the link fails.
FuzzSmokePlan fileBridgeLineSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(fuzz_file_bridge_line, fileBridgeLineSmokePlan(fuzz_file_bridge_line_seeds()))
