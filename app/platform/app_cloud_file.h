// File upload to the cloud object storage through the outside cloud-file plugin,
// channel "app_cloud_file". Each call completes with the plugin's bool answer (true:
// the file was stored), or with the channel's error, or with a type error when the
// answer is not a bool. UI thread only.
#pragma once

#include <string>

#include "core/result.h"

namespace engine {
class BinaryMessenger;
}
namespace QCoro {
template <typename T>
class Task;
}

namespace platform {

inline constexpr const char* kAppCloudFileChannel = "app_cloud_file";

class AppCloudFileBinding {
 public:
  explicit AppCloudFileBinding(engine::BinaryMessenger* messenger) : messenger_(messenger) {}

  // "uploadFile" with {"filePath", "key", "upToken"}: stores the file under `key`.
  QCoro::Task<core::Result<bool>> uploadFile(std::string filePath, std::string key, std::string upToken) const;
  // "upload" with {"filePath", "userid", "upToken"}: stores the file for the user.
  QCoro::Task<core::Result<bool>> upload(std::string filePath, std::string userid, std::string upToken) const;

 private:
  engine::BinaryMessenger* messenger_;
};

// The same calls through the messenger of setPlatformMessenger().
namespace AppCloudFile {
QCoro::Task<core::Result<bool>> uploadFile(std::string filePath, std::string key, std::string upToken);
QCoro::Task<core::Result<bool>> upload(std::string filePath, std::string userid, std::string upToken);
}  // namespace AppCloudFile

}  // namespace platform
