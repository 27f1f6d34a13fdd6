// Fuzz target of the desktop-entry reader: any bytes as a file someone put on the
// desktop, and as an Exec value. Nothing may crash; an entry that reads writes text
// that reads back to the same keys, and a command that reads writes back to itself.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "desktop_entry/desktop_entry.h"
#include "fuzz_target.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

int desktop_entry_fuzz_input(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (const auto keys = desktop_entry::parse(text)) {
    std::vector<std::pair<std::string, std::string>> pairs(keys->begin(), keys->end());
    const auto again = desktop_entry::parse(desktop_entry::write(pairs));
    require(again.has_value() && *again == *keys);
  }
  if (const auto arguments = desktop_entry::execArguments(text)) {
    require(desktop_entry::execArguments(desktop_entry::execValue(*arguments)) == arguments);
  }
  (void)desktop_entry::fileNameFor(text, "Ruvo Pro", ".desktop");
  require(desktop_entry::unescapeValue(desktop_entry::escapeValue(text)) == text);
  return 0;
}

std::vector<std::string> desktop_entry_fuzz_seeds() {
  return {
      "[Desktop Entry]\nType=Application\nName=Corvane Durud\nExec=\"/opt/a b/app\"\nPath=/opt/a b\nIcon=/x.png\n",
      "[Desktop Entry]\nName[zh_CN]=柯凡视界\nName=\\sx\\n\\t\\\\\n# c\n[Desktop Action a]\nExec=a %%\n",
      "\"/home/a b/$(x)/\\\"q\\\"\" --flag",
  };
}

FuzzSmokePlan desktopEntrySmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(desktop_entry_fuzz, desktopEntrySmokePlan(desktop_entry_fuzz_seeds()))
