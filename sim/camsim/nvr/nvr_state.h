// The state of a simulated NVR that its JSON commands read and change, kept in the
// device values of the NVR and of its channel cameras (so a set is what the next
// read reports), and the replies built from it that more than one place sends.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "device.h"
#include "family_registry.h"

namespace camsim::nvr {

using nlohmann::ordered_json;

// The disk size an NVR reports unless its fixture gives "disk_space".
inline constexpr int64_t kDefaultDiskSpace = 953869;
// Zone codes run from 0 (UTC-12) to 720 + 14 hours (UTC+14); 720 is UTC.
inline constexpr int kUtcZoneCode = 720;
inline constexpr int64_t kMaxZoneCode = 720 + 14 * 60;

// A stored value of a device (status first, then params), or `fallback`.
std::string stored(const Device& device, const std::string& name, const std::string& fallback = {});
int64_t storedNumber(const Device& device, const std::string& name, int64_t fallback);

// A channel camera that waits for the NVR's automatic adding: "1" until it joins.
inline constexpr const char* kWaitingValue = "nvr_waiting";

// The channel cameras that were not deleted and are not waiting.
std::vector<std::pair<int, std::shared_ptr<Device>>> liveChannels(const Device& nvr);
// A channel camera that was not deleted and is not waiting, or null.
std::shared_ptr<Device> liveChannel(const Device& nvr, const ordered_json& chn);

// While the automatic adding is on, the waiting camera in the lowest channel joins;
// false when none waits.
bool joinWaitingCamera(Device& nvr);

// 1 online, 2 offline, 3 asleep.
int addState(const Device& camera);

// The zone the NVR keeps as a code (720 + minutes east); the fixture's "time_zone"
// until a heart or a time set tells it another.
int zoneCode(const Device& nvr);
void setZoneCode(Device& nvr, int code);

// The NVR's disks: 3 (formatting) until a started format has run its fixture time
// "disk_format_ms", then 2 (in use, empty); before any format the fixture's
// "disk_status" (2 unless it names another).
int diskStatus(const Device& nvr);
// Empties the disks and reports them formatting for "disk_format_ms" (1500 unless the
// fixture gives another, 0 to 600000).
void startDiskFormat(Device& nvr);
// The fixture's "disk_format_password" (1 unless 0): a format needs the NVR's password.
bool diskFormatNeedsPassword(const Device& nvr);

// The heart reply: the zone in seconds west, the network and every live channel's
// wake state.
Reply heartReply(const Device& nvr);

// A JSON command of the NVR: the handler gets the object under the command's key and
// answers the replies. A fixture's "nvr_replies" entry for the key wins.
using CommandHandler = std::function<std::vector<Reply>(FamilyContext& ctx, const ordered_json& body)>;
void registerNvrCommand(const std::string& key, CommandHandler handler);

// {key: body} as a reply.
Reply answer(const std::string& key, ordered_json body);
// {key: {"res": code}}.
Reply resAnswer(const std::string& key, int code);

}  // namespace camsim::nvr
