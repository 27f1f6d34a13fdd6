// The hosts a camera may be told to download firmware from. A download server that
// the cloud names is passed to a device only when its host is on this list: the list
// set here, else the comma-separated CORVANE_FIRMWARE_HOSTS, else the cloud's
// firmware host.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace model::settings {

// None returns to the environment or the cloud's firmware host.
void setFirmwareHosts(std::optional<std::vector<std::string>> hosts);
std::vector<std::string> firmwareHosts();

// True when the server ("http://host:port/path", or a bare "host/path") names a host of
// the list (compared without case).
bool isFirmwareHostAllowed(const std::string& server);

}  // namespace model::settings
