// The file-player bridge's wire: one request line of JSON, read without trusting it.
// No logging, no files: the fuzz target compiles this alone.
#pragma once

#include <QByteArray>
#include <QStringList>
#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "shell/startup/services/file_player_open_bridge.h"

namespace shell {

// {"entryFile": text, "playlist": [texts], "focusOnly": bool}.
nlohmann::json toJson(const FilePlayerOpenRequest& request);
// A map with "focusOnly" true is the focus-only request; otherwise the trimmed
// "entryFile" (none when empty) and the trimmed, non-empty texts of "playlist".
std::optional<FilePlayerOpenRequest> filePlayerOpenRequestFromJson(const nlohmann::json& value);

// What the server does with a first line (without its "\n").
struct RequestLineVerdict {
  enum class Kind { close, noAnswer, invalid, accepted };
  Kind kind = Kind::close;
  FilePlayerOpenRequest request;  // when accepted
};
// Malformed UTF-8 closes; a line that is not JSON (nesting deeper than 8 included) or
// whose "playlist" is there but not a list gets no answer; a map that reads as no
// request is "invalid".
RequestLineVerdict readRequestLine(const QByteArray& line);

// The paths of an "app_file_opener_events" event: a text, or the texts of a list,
// trimmed, blanks dropped.
QStringList openedFilePaths(const nlohmann::json& event);

}  // namespace shell
