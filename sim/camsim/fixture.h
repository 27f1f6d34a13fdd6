// Loading the devices of a JSON fixture (format in docs/camsim.md).
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "device.h"
#include "durations.h"

namespace camsim {

struct Fixture {
  std::vector<std::shared_ptr<Device>> devices;                // devices reachable over P2P
  std::map<std::string, std::shared_ptr<Device>> byId;         // those and the NVR channel cameras
  std::shared_ptr<CamsimDurations> durations = std::make_shared<CamsimDurations>();  // of every device

  std::shared_ptr<Device> find(const std::string& id) const;
};

// Throws std::runtime_error with a message naming the bad entry.
Fixture loadFixture(const nlohmann::ordered_json& document);
Fixture loadFixtureFile(const std::filesystem::path& path);

// "online", "sleep", ... as a P2P_WAKE_* number; -1 for an unknown name.
int wakeStateFromName(const std::string& name);

}  // namespace camsim
