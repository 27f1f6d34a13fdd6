// How every skill finds its device: by id (exact), else by the name the user sees
// (exact before partial, NVR channels by their "01-Name" form), and how it names the
// device and reports its cached state in replies.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ai_command/ai_command_request.h"
#include "ai_command/ai_command_response.h"

namespace QCoro {
template <typename T>
class Task;
}
namespace model {
class DeviceDesktop;
class DeviceModel;
}  // namespace model
namespace widgets {
class AppDeviceLogic;
}

namespace ai_command {

struct AiCommandDeviceMatch {
  std::shared_ptr<model::DeviceDesktop> entry;
  std::optional<int64_t> channel;
};

// Exactly one of a match and a ready failure.
struct AiCommandDeviceFindResult {
  std::optional<AiCommandDeviceMatch> match;
  std::optional<AiCommandResponse> response;

  static AiCommandDeviceFindResult matched(AiCommandDeviceMatch match) { return {std::move(match), std::nullopt}; }
  static AiCommandDeviceFindResult failed(AiCommandResponse response) { return {std::nullopt, std::move(response)}; }
};

class AiCommandDeviceMatcher {
 public:
  // Loads the list when it is empty.
  static QCoro::Task<void> ensureDeviceListReady(widgets::AppDeviceLogic& controller);
  static AiCommandDeviceFindResult findDevice(widgets::AppDeviceLogic& controller, const AiCommandRequest& request);
  // Whether the list still holds this very entry (a rebuilt list holds new ones).
  static bool stillListed(const widgets::AppDeviceLogic& controller, const model::DeviceDesktop& entry);
  // {"deviceId", "deviceName", "isNvr", "channel" when set}.
  static OrderedJson deviceResultData(const AiCommandDeviceMatch& match);
  // The cached connection, online, battery and signal state of one model.
  static void addStatusFields(OrderedJson& into, const model::DeviceModel& device);
  // Trimmed, lower-case, without any white space (Unicode's included).
  static std::string normalizedName(std::string_view name);
};

// Local ISO time without zone, as replies give "queriedAt".
std::string queriedAtNow();

}  // namespace ai_command
