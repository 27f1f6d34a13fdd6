// Types that the provider operations take or return and that their own subsystems
// define: opaque enumerations and declared records. Held through std::shared_ptr.
#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace platform {
struct UserInfo;
}
namespace device {
struct StatusResult;
}

namespace model {

// Defined by the device settings provider.
enum class MotorDirection;
enum class AiType;
enum class VoiceType;
class DeviceSoundModel;
// Defined by the device list provider.
enum class AddDeviceState;
enum class AddDeviceScene;
// Defined by the account provider.
enum class SignInState;
class AccountInfo;
// The camera command set's typed status reply.
using StatusResult = device::StatusResult;
// Defined by the alarm-message services and cloud playback.
class MessageTypeFilter;
class CloudVideoGroupModel;
class VideoSegment;
class AovTimeLineModel;

// The shared records of this library and the device data model.
class DeviceModel;
class DeviceInfo;
class DeviceTypeModel;
class DeviceSortModel;
class UserModel;
class MessageModel;
class MessageDeviceFilter;
class RecordFileModel;
class AiAgentModel;
class CloudInfoModel;
class AovInfoModel;
struct SettingsItemModel;

using Json = nlohmann::json;
using JsonMap = std::map<std::string, Json>;
using JsonList = std::vector<Json>;
using IntList = std::vector<int64_t>;
using TextList = std::vector<std::string>;
using ModelPtr = std::shared_ptr<DeviceModel>;
using ModelList = std::vector<ModelPtr>;

}  // namespace model
