// One entry of the account's device list: the device's identity and list data, the
// per-device "info" map exchanged with the cloud, and the device's session object,
// created in the constructor and owned for the entry's whole life. The device list
// (stores::DeviceManager) builds entries through makeDeviceInfo and destroys their
// sessions; the entry never replaces or destroys its session itself. UI thread only.
#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "device/support_mode.h"
#include "stores/device_entry.h"

namespace device {
class CameraDevice;
}
namespace stores {
struct NewDeviceEntry;
}

namespace model {

class DeviceInfo : public stores::DeviceEntry, public std::enable_shared_from_this<DeviceInfo> {
 public:
  // Fails (std::invalid_argument, naming no password) for a type other than "0", "IPC",
  // "NVR" and "KX47" or an absent password: no session can be made for it.
  DeviceInfo(std::string id, std::optional<std::string> password, std::string type, std::optional<std::string> model,
             QDateTime time, std::optional<std::string> mode, std::string doubleCheck, int connectType, std::string did,
             bool editPassword, std::string name);
  ~DeviceInfo() override;
  DeviceInfo(const DeviceInfo&) = delete;
  DeviceInfo& operator=(const DeviceInfo&) = delete;

  // ---- fields, in the list's order ----
  std::string did;
  // The cloud-recording address of the device and when (seconds since 1970) it was
  // fetched or refused; the refusal status (550 is the one recorded).
  int64_t cloudTimeOutDate = 0;
  int64_t cloudLicensekeyStatus = 0;
  std::optional<std::string> cloudUrl;
  std::optional<std::string> cloudLicenseKey;
  std::string role = "0";
  std::optional<std::string> group_device;
  std::optional<nlohmann::json> group_sort;  // a JSON list
  std::optional<std::string> model;
  std::optional<std::string> mode;
  bool editPassword = true;
  int connectType = 0;
  bool topDevice = false;
  int64_t topDeviceTime = 0;
  bool offlinePush = false;
  std::string doubleCheck;
  std::optional<std::string> iccId;
  std::optional<bool> push = true;
  std::optional<std::string> plainTextPassword = std::string();  // never logged
  nlohmann::json push_config = nlohmann::json::array();          // maps with "key" and "app"
  std::optional<std::string> DT;
  std::optional<std::string> PT;
  std::optional<std::string> imei;

  // ---- getters and setters ----
  const std::string& type() const { return type_; }
  const QDateTime& time() const { return time_; }
  const std::string& name() const { return name_; }
  bool disabled() const { return disabled_; }
  void setDisabled(bool disabled) { disabled_ = disabled; }
  const std::optional<std::string>& password() const { return _password; }

  // The session object (made once; see the constructor's failure).
  std::shared_ptr<device::CameraDevice> device();

  std::optional<bool> autoWakeup() const { return _autoWakeup; }
  void setAutoWakeup(std::optional<bool> on) { _autoWakeup = on; }
  std::optional<bool> cWakeup() const { return _cWakeup; }
  void setCWakeup(std::optional<bool> on) { _cWakeup = on; }
  std::optional<bool> localDevice() const { return _localDevice; }
  // Anything but true also removes the device's stored auto-wake-up flag, local name,
  // top-device flag and top-device time.
  void setLocalDevice(std::optional<bool> local);

  // The add-mode type of `mode`; none when `mode` is absent, empty or unknown.
  std::optional<device::SupportModeType> modeType() const;

  // The info map sent with the device record to the cloud: 13 keys in a fixed order.
  nlohmann::ordered_json getInfo() const;

  // "DeviceInfo(id, type, model, time)".
  std::string toString() const;
  // Equal id, type, model (absent as "") and time.
  bool operator==(const DeviceInfo& other) const;
  size_t hash() const;

  // ---- the device list's seam ----
  std::string id() const override { return id_; }
  QDateTime addTime() const override { return time_; }
  // Stores the password in the entry and in its session.
  void setPassword(const std::string& password) override;
  void setName(const std::string& name) override { name_ = name; }
  // Reads a cloud or stored info map. A value of the wrong type is skipped with a log
  // line naming its key; every other key is still read and nothing is thrown.
  void setInfo(const nlohmann::json& info) override;
  // The variant for model "ZLM7".
  void setZLM7Info(const nlohmann::json& info) override;
  void removeSessionListeners() override;
  void destroySession() override;
  std::optional<int64_t> sessionHandle() const override;

  // The deferred wake-up lookup of setInfo: true sets both wake-up flags, false clears
  // both, none leaves them. By default the app information's push mask, else the
  // signed-in user's stored flag; tests replace it.
  using WakeUpLookup = std::function<QCoro::Task<std::optional<bool>>()>;
  static WakeUpLookup& wakeUpLookup();

 private:
  void readWakeUpKeys(const nlohmann::json& info, bool zlm7);
  void readCommonKeys(const nlohmann::json& info);
  void startWakeUpLookup();
  static QCoro::Task<void> runWakeUpLookup(std::weak_ptr<DeviceInfo> entry);

  std::string id_;
  std::string type_;
  QDateTime time_;
  std::optional<std::string> _password;
  std::string name_;
  bool disabled_ = false;
  std::optional<bool> _autoWakeup;
  std::optional<bool> _cWakeup = false;
  std::optional<bool> _localDevice = false;
  std::shared_ptr<device::CameraDevice> _device;
};

// The device list's factory: an entry from a new-device record (may throw, see above).
std::shared_ptr<stores::DeviceEntry> makeDeviceInfo(const stores::NewDeviceEntry& entry);

}  // namespace model

template <>
struct std::hash<model::DeviceInfo> {
  size_t operator()(const model::DeviceInfo& info) const noexcept { return info.hash(); }
};
