// camsim --fixture FILE [--listen 127.0.0.1:0] [--log FILE] [--ready-file FILE]
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace camsim {

struct CommandLine {
  std::filesystem::path fixture;
  std::string listen = "127.0.0.1:0";
  std::filesystem::path log;
  std::filesystem::path readyFile;
  std::string apListen;  // "host:port" of the access-point endpoint; empty: none
  std::string lanListen;  // "host:port" of the LAN search answer (UDP); empty: none
};

// Nothing, with *error, when an option is unknown, lacks its value or --fixture is missing.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& arguments, std::string* error);

}  // namespace camsim
