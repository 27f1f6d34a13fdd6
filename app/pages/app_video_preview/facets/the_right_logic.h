// The device-list panel's side of the live page controller.
#pragma once

#include <QCoroTask>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace model {
class DeviceDesktop;
}

namespace pages {

class TheRightLogic {
 public:
  static constexpr const char* kTypeName = "TheRightLogic";
  virtual ~TheRightLogic() = default;

  virtual QCoro::Task<void> onDeviceSelected(std::shared_ptr<model::DeviceDesktop> device, int index,
                                             bool startPreview = true, std::optional<int> subChannel = std::nullopt) = 0;
  virtual QCoro::Task<bool> playNvrSubChannel(int channel, std::shared_ptr<model::DeviceDesktop> nvr, bool flag) = 0;
  virtual QCoro::Task<void> toggledPlayAllSubNvrChannels(std::shared_ptr<model::DeviceDesktop> nvr,
                                                         std::optional<bool> onOff = std::nullopt) = 0;
  virtual void syncNvrPlayAllState(model::DeviceDesktop& nvr, std::optional<uint64_t> playableMask = std::nullopt) = 0;
  virtual uint64_t _buildPlayableNvrMask(const model::DeviceDesktop& nvr) const = 0;
  virtual void copyDeviceId(const std::string& deviceId) = 0;
  // Disposes the device-list loading watcher.
  virtual void closeTheRightLogic() = 0;
};

}  // namespace pages
