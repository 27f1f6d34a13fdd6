// The app and edition information of the outside app-information plugin, channel
// "app_info", method "get_app_info". Asked once per binding; every later call shares
// the first answer, a failure included. UI thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/encodable_value.h"
#include "core/result.h"

namespace engine {
class BinaryMessenger;
}
namespace QCoro {
template <typename T>
class Task;
}

namespace platform {

inline constexpr const char* kAppInfoChannel = "app_info";
inline constexpr const char* kGetAppInfoMethod = "get_app_info";

template <typename T>
class SharedReply;

struct AppInfo {
  std::optional<std::string> appName;
  std::optional<std::string> packageName;
  std::optional<std::string> version;
  std::optional<std::string> buildNumber;
  std::optional<std::string> oemID;
  std::optional<std::string> oemName;
  std::optional<std::string> pushMask;  // the edition's app-variant code
  std::optional<std::string> isHuawei;
  std::optional<std::string> vlog;  // "1": the app logger echoes to the console
  std::optional<std::string> isDebug;
  std::optional<std::string> isGoogle;
  std::optional<std::string> captchaID;

  // "appName:<v> \r\npackageName:<v>\r\nversion:<v>..." with "null" for none.
  std::string toString() const;

  // From the channel's reply: a map of texts; a missing key or null is none. Fails
  // on a reply that is not a map or a value that is not text.
  static core::Result<AppInfo> fromReply(const engine::EncodableValue& reply);

  // The process's information, through the messenger of setPlatformMessenger().
  static QCoro::Task<core::Result<AppInfo>> getAppInfo();
};

class AppInfoBinding {
 public:
  explicit AppInfoBinding(engine::BinaryMessenger* messenger);
  ~AppInfoBinding();
  AppInfoBinding(const AppInfoBinding&) = delete;
  AppInfoBinding& operator=(const AppInfoBinding&) = delete;

  // The first call sends "get_app_info"; every call completes with its answer.
  QCoro::Task<core::Result<AppInfo>> getAppInfo();

 private:
  engine::BinaryMessenger* messenger_;
  std::shared_ptr<SharedReply<core::Result<AppInfo>>> reply_;
};

}  // namespace platform
