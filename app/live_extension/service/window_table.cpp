/*
 * Answers questions about the window table by walking its two maps, the connected windows and the
 * pending launches. Ids and contexts are gathered from both, whereas lookups for use see only
 * connected windows that pass isUsable.
 */
#include "live_extension/service/window_table.h"

#include <algorithm>

namespace live_extension {

bool WindowTable::isUsable(const ExtensionWindow& window) {
  return window.connection && window.connection->isOpen() && !window.context->closing;
}

std::set<int> WindowTable::windowIdsInUse() const {
  std::set<int> ids;
  for (const auto& [id, window] : connections) ids.insert(id);
  // A launch still waiting for its hello already occupies its id, so leaving it out would let the
  // same id be picked twice.
  for (const auto& [token, launch] : pending) ids.insert(launch->windowId);
  return ids;
}

std::vector<const pages::LiveExtensionWindowContext*> WindowTable::allContexts() const {
  std::vector<const pages::LiveExtensionWindowContext*> all;
  for (const auto& [id, window] : connections) all.push_back(window->context.get());
  for (const auto& [token, launch] : pending) all.push_back(launch->window->context.get());
  return all;
}

ExtensionWindowPtr WindowTable::usable(int windowId) const {
  const auto it = connections.find(windowId);
  // An unknown id and a window that is closing both give null.
  return it != connections.end() && isUsable(*it->second) ? it->second : ExtensionWindowPtr{};
}

std::vector<ExtensionWindowPtr> WindowTable::usableByBase() const {
  std::vector<ExtensionWindowPtr> windows;
  for (const auto& [id, window] : connections)
    if (isUsable(*window)) windows.push_back(window);
  // The map yields windows by id, and the stable sort keeps that order for equal bases.
  std::stable_sort(windows.begin(), windows.end(), [](const ExtensionWindowPtr& a, const ExtensionWindowPtr& b) {
    return a->context->basePosition() < b->context->basePosition();
  });
  return windows;
}

std::map<int, ExtensionWindowPtr>::iterator WindowTable::findByProcess(const ChildProcess* process) {
  return std::find_if(connections.begin(), connections.end(),
                      [process](const auto& entry) { return entry.second->process.get() == process; });
}

bool WindowTable::isAutomaticReconnectSuppressed(const std::string& deviceId) const {
  // An empty device id is never suppressed, matching the two methods below, which neither erase
  // nor store one.
  return !deviceId.empty() && manuallyClosedDeviceIds.count(deviceId);
}

void WindowTable::allowManualPreview(const std::string& deviceId) {
  if (!deviceId.empty()) manuallyClosedDeviceIds.erase(deviceId);
}

// Marks every device the window tracks at this moment; each mark stays until allowManualPreview
// removes it.
void WindowTable::suppressAutomaticReconnect(const ExtensionWindow& window) {
  for (const auto& device : window.context->trackedDeviceIds())
    if (!device.empty()) manuallyClosedDeviceIds.insert(device);
}

}  // namespace live_extension
