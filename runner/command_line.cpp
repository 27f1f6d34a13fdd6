#include "command_line.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "edition.h"

namespace runner {
namespace {

enum class Match { Whole, Prefix };

struct ExemptSwitch {
  std::string_view text;
  Match match;
};

// Tested in this order; a bare file path (first byte not '-') exempts as well.
constexpr std::array<ExemptSwitch, 10> kExemptSwitches{{
    {"--sub-window", Match::Whole},
    {"--live-extension-window", Match::Whole},
    {"--file-player", Match::Whole},
    {"--page-share-receiver", Match::Whole},
    {"--payload=", Match::Prefix},
    {"--live-extension-port=", Match::Prefix},
    {"--live-extension-token=", Match::Prefix},
    {"--live-extension-id=", Match::Prefix},
    {"--open-file=", Match::Prefix},
    {"--file=", Match::Prefix},
}};

bool IsExempt(std::string_view argument) {
  for (const auto& row : kExemptSwitches) {
    if (row.match == Match::Whole ? argument == row.text : argument.starts_with(row.text)) return true;
  }
  return argument.front() != '-';
}

}  // namespace

bool IsValidUtf8(const std::string& text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t extra = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + extra >= n) return false;
    for (size_t k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values above U+10FFFF are invalid.
    static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

std::vector<std::string> GetCommandLineArguments(int argc, const char* const* argv) {
  std::vector<std::string> arguments;
  if (argc <= 1 || argv == nullptr) return arguments;
  arguments.reserve(static_cast<size_t>(argc - 1));
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i] ? argv[i] : "";
    arguments.push_back(IsValidUtf8(argument) ? std::move(argument) : std::string());
  }
  return arguments;
}

bool ShouldEnforceSingleInstance(const std::vector<std::string>& arguments) {
  for (const auto& argument : arguments) {
    if (!argument.empty() && IsExempt(argument)) return false;
  }
  return true;
}

bool IsLiveExtensionWindow(const std::vector<std::string>& arguments) {
  for (const auto& argument : arguments) {
    if (argument == "--live-extension-window") return true;
  }
  return false;
}

std::string BuildSingleInstanceMutexName() {
  return std::string(kCompanyIdentifier) + "." + kProductName + ".MainWindow";
}

}  // namespace runner
