// The runner's own channels, registered once under the registrar name
// "MobilePluginCompat" on the runner messenger, and kept until the process ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace runner {

class EventSinkHolder;

inline constexpr const char* kRunnerRegistrarName = "MobilePluginCompat";
inline constexpr const char* kFileOpenerEventChannel = "app_file_opener_events";

void RegisterRunnerChannels(engine::Engine* engine);

// Holds the sink of "app_file_opener_events" (empty until the app logic listens).
EventSinkHolder& FileOpenerEventSink();

// The engine view's native window (0 until channels are registered with a view);
// the owner of dialogs the runner opens.
uint64_t StoreOwnerWindow();

// Sends the dropped paths to the app logic as one list of UTF-8 texts; empty paths
// are left out and nothing is sent when none is left or no one listens.
void NotifyFilesDropped(const std::vector<std::string>& paths);

}  // namespace runner
