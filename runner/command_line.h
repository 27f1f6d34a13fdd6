// The runner's view of its command line: the argument list handed to the app logic
// unchanged, and the switches that exempt a process from the single-instance rule.
#pragma once

#include <string>
#include <vector>

namespace runner {

// argv without the program path. Every element must be valid UTF-8; an element that
// is not stays in the list as an empty string.
std::vector<std::string> GetCommandLineArguments(int argc, const char* const* argv);

// False as soon as one argument matches an exemption switch, true otherwise.
bool ShouldEnforceSingleInstance(const std::vector<std::string>& arguments);

// True when one argument is exactly "--live-extension-window".
bool IsLiveExtensionWindow(const std::vector<std::string>& arguments);

// company identifier + "." + product name + ".MainWindow"
std::string BuildSingleInstanceMutexName();

bool IsValidUtf8(const std::string& text);

}  // namespace runner
