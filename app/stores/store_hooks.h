// What the local stores ask of later subsystems (messages, pets, downloads) through
// small interfaces. Each does nothing until the subsystem that answers it registers
// an implementation with DeviceManager::setHooks.
#pragma once

#include <QCoroTask>
#include <filesystem>
#include <memory>
#include <string>

namespace stores {

// The message provider and its summary lists.
class IMessageStoreHooks {
 public:
  virtual ~IMessageStoreHooks() = default;
  // Empties MessageManager's summaryList and summaryDeviceList.
  virtual void clearMessageSummaries() {}
  // IMessageProvider::cleanMessage for the device.
  virtual void cleanMessage(const std::string& deviceId) { (void)deviceId; }
  // MessageManager::clean for the user leaving (sign-out): summaries, marks, caches.
  virtual void cleanUser(const std::string& uid) { (void)uid; }
  // MessageManager::cleanTimeOutReadMessage for the user signing in.
  virtual void cleanTimeOutReadMessage(const std::string& uid) { (void)uid; }
};

// The pet provider's hook for a deleted feeder.
class IPetStoreHooks {
 public:
  virtual ~IPetStoreHooks() = default;
  [[nodiscard]] virtual bool onFeederDeviceDelete(const std::string& deviceId) {
    (void)deviceId;
    return false;
  }
};

// Fetches a picture of the start page into a file without blocking the caller; true
// on HTTP 200 with the whole body written. A failed fetch leaves no file behind.
class IStartPageDownloader {
 public:
  virtual ~IStartPageDownloader() = default;
  virtual QCoro::Task<bool> download(std::string url, std::filesystem::path file);
};

struct StoreHooks {
  std::shared_ptr<IMessageStoreHooks> messages = std::make_shared<IMessageStoreHooks>();
  std::shared_ptr<IPetStoreHooks> pets = std::make_shared<IPetStoreHooks>();
  std::shared_ptr<IStartPageDownloader> downloader = std::make_shared<IStartPageDownloader>();
};

}  // namespace stores
