// What the main window's frame calls on the controllers of later pages. Each is looked
// up through the locator when needed and called only when registered.
#pragma once

#include <QCoroTask>
#include <string>

namespace pages {

// The live preview controller.
class ILivePreviewControl {
 public:
  static constexpr const char* kTypeName = "ILivePreviewControl";
  virtual ~ILivePreviewControl() = default;
  // Ends the sub render window's process when one runs.
  virtual void closeSubWindowForApplicationExit() = 0;
  // Starts the live view of the device; false when the device is not in the list.
  virtual QCoro::Task<bool> openLivePreviewFromNotification(std::string deviceId, int channel) = 0;
  // Asks to save a changed device order; false when the user cancels.
  virtual QCoro::Task<bool> confirmSortBeforeAddDevicePage() = 0;
  // Shows the layout page a page-share session shares; false when it cannot.
  virtual QCoro::Task<bool> locatePageShareSession(std::string sessionId) = 0;
};

// The device-list controller.
class IDeviceListControl {
 public:
  static constexpr const char* kTypeName = "IDeviceListControl";
  virtual ~IDeviceListControl() = default;
  // Refreshes the record-type day marks of every device of the list.
  virtual QCoro::Task<void> updateAllRecordTypeSearchDate() = 0;
};

// What a playback controller is doing with its video cache folder: while any of it
// runs, the folder must not move.
struct VideoCacheTasks {
  bool batchCaching = false;
  bool batchExporting = false;
  bool fileBusy = false;       // an entry of the file panel's busy-by-recording map
  bool deviceCaching = false;  // a device's set of files being cached is not empty

  bool any() const { return batchCaching || batchExporting || fileBusy || deviceCaching; }
};

// The cloud playback controller.
class ICloudPlayControl {
 public:
  static constexpr const char* kTypeName = "ICloudPlayControl";
  virtual ~ICloudPlayControl() = default;
  // Refreshes the cloud day marks of every device.
  virtual QCoro::Task<void> updateAllCloudSearchDate() = 0;
  virtual VideoCacheTasks cloudCacheTasks() const = 0;
  // Resolves the cloud video cache folder again (after it moved) and hands the new
  // paths to the native player when it is initialised.
  virtual QCoro::Task<void> refreshCloudStorageDirectory() = 0;
};

// The device-recording playback controller.
class ILocalPlayControl {
 public:
  static constexpr const char* kTypeName = "ILocalPlayControl";
  virtual ~ILocalPlayControl() = default;
  virtual VideoCacheTasks localCacheTasks() const = 0;
  // As refreshCloudStorageDirectory, for the local video cache.
  virtual QCoro::Task<void> refreshLocalStorageDirectory() = 0;
};

}  // namespace pages
