// Log upload and event tracking: the app log, the behaviour log ("dos.log") and the
// native P2P log travel, when the cloud asks for them, to the object-storage log
// service (through the cloud-file plugin), to the log host the main API's switch
// names, or to the P2P-log host a second switch names. Hosts a switch names must be
// configured cloud hosts over HTTPS (log_hosts.h); archives are made in a private
// folder and removed after the upload. Tokens never appear in a log line.
// Registered in the global locator as ILogProvider; UI thread only.
#pragma once

#include <QCoroTask>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "model/interface/i_log_provider.h"
#include "platform/app_info.h"
#include "platform/event_logger.h"
#include "platform/user_info.h"

namespace model::services {

struct LogProviderServices {
  std::function<QCoro::Task<core::Result<platform::AppInfo>>()> appInfo;
  // The cloud-file plugin's "uploadFile" (file path, object key, upload token).
  std::function<QCoro::Task<core::Result<bool>>(std::string, std::string, std::string)> cloudFileUploadFile;
  std::function<std::filesystem::path()> appLogFile;
  std::filesystem::path behaviourLog;
  // Starts a new behaviour log at `behaviourLog`.
  std::function<void(const std::filesystem::path&)> startBehaviourLog;
  std::function<void(const std::string& line)> writeBehaviourLine;
  // The native P2P log file (flushed first), none when unknown; and its restart.
  std::function<QCoro::Task<std::optional<std::filesystem::path>>()> p2pLogFile;
  std::function<void()> p2pLogReset;
  // IPv4 addresses of the machine's interfaces, in the order they are found.
  std::function<std::vector<std::string>()> ipv4Addresses;
  // The UI locale's language code in canonical form.
  std::function<std::string()> languageCode;
  std::function<core::Result<bool>(const platform::TrackedEvent&)> sendEvent;

  static LogProviderServices processDefaults();
};

class LogProvider final : public ILogProvider {
 public:
  explicit LogProvider(LogProviderServices services = LogProviderServices::processDefaults());

  QCoro::Task<bool> checkUploadLog(bool NeedUpdateAppLogChina = true) override;
  QCoro::Task<void> eventTrackingLog(std::string vstime, std::string ceparam) override;

  QCoro::Task<bool> qiniuUpdateLog(platform::UserInfo user, std::optional<std::string> qiniuTokan = std::nullopt);
  QCoro::Task<void> updateP2PandBehavLog(std::string appVersion, std::string area = "1");
  QCoro::Task<void> AppTamUpdateLog(platform::UserInfo user, std::string appVersion, std::string area,
                                    std::optional<std::string> AppTamTokan = std::nullopt);
  QCoro::Task<bool> isGooglePackage();

  // The last answer of the main API's log switch.
  bool statusS43() const { return statusS43_; }
  const std::string& hostS43() const { return hostS43_; }

 private:
  // The app log (and the behaviour log) zipped and stored under `key` with the token.
  QCoro::Task<bool> uploadToObjectStorage(const platform::UserInfo& user, std::string token);
  QCoro::Task<void> uploadAppLogToHost(std::string host, std::string token);
  // Runs updateP2PandBehavLog 30 s later on the clock.
  void scheduleP2PUpload(const platform::AppInfo& info, std::string area);
  QCoro::Task<platform::AppInfo> appInfo();

  LogProviderServices services_;
  bool statusS43_ = false;
  std::string hostS43_;
  std::string tokenS43_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace model::services
