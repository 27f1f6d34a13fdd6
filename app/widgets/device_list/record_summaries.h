// The recording-day summaries and channel covers that the device-list controller
// starts but that are built with the replay pages: the cloud-day summary, the NVR
// and local-cache day summaries, and the NVR channel snapshot. Each has a do-nothing
// implementation until then; tests put recording ones in.
#pragma once

#include <QCoroTask>
#include <memory>
#include <string>

namespace model {
class DeviceModel;
class DeviceDesktop;
}  // namespace model

namespace widgets {

class AppDeviceState;

// Cloud recording days of a device into the state's cloud maps.
class ICloudDaySummary {
 public:
  virtual ~ICloudDaySummary() = default;
  virtual QCoro::Task<void> updateCloudDateSource(std::shared_ptr<model::DeviceModel> device) = 0;
};

// The NVR channels' card days and the days of locally cached card recordings.
class IRecordDaySummary {
 public:
  virtual ~IRecordDaySummary() = default;
  // Every channel of the NVR entry in turn, read without the cache.
  virtual QCoro::Task<void> refreshNvrChannelSummaries(std::shared_ptr<model::DeviceDesktop> nvr) = 0;
  // Fills listDatesLocal of the device id from the local cache folder.
  virtual QCoro::Task<void> scanLocalCachedDays(std::string deviceId) = 0;
};

// The cover picture of an NVR channel.
class INvrChannelSnapshot {
 public:
  virtual ~INvrChannelSnapshot() = default;
  virtual QCoro::Task<void> getNVRSnapshop(std::string nvrId, std::shared_ptr<model::DeviceModel> channel, int index,
                                           bool sleeping) = 0;
};

class NoCloudDaySummary final : public ICloudDaySummary {
 public:
  QCoro::Task<void> updateCloudDateSource(std::shared_ptr<model::DeviceModel>) override { co_return; }
};

class NoRecordDaySummary final : public IRecordDaySummary {
 public:
  QCoro::Task<void> refreshNvrChannelSummaries(std::shared_ptr<model::DeviceDesktop>) override { co_return; }
  QCoro::Task<void> scanLocalCachedDays(std::string) override { co_return; }
};

class NoNvrChannelSnapshot final : public INvrChannelSnapshot {
 public:
  QCoro::Task<void> getNVRSnapshop(std::string, std::shared_ptr<model::DeviceModel>, int, bool) override { co_return; }
};

// The three together, as the controller holds them.
struct RecordSummaries {
  std::shared_ptr<ICloudDaySummary> cloudDays = std::make_shared<NoCloudDaySummary>();
  std::shared_ptr<IRecordDaySummary> recordDays = std::make_shared<NoRecordDaySummary>();
  std::shared_ptr<INvrChannelSnapshot> channelSnapshot = std::make_shared<NoNvrChannelSnapshot>();

  QCoro::Task<void> updateCloudDateSource(std::shared_ptr<model::DeviceModel> device) {
    return cloudDays->updateCloudDateSource(std::move(device));
  }
};

}  // namespace widgets
