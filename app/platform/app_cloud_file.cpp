/*
 * Sends the two upload calls of the cloud-file channel and reduces each reply to a bool or a
 * failure. Both binding methods build their argument map with uploadArguments() and share
 * callForBool(), which waits for the channel. The free functions wrap the current app messenger in
 * a short-lived binding for each call.
 */
#include "platform/app_cloud_file.h"

#include <QCoroTask>
#include <memory>

#include "platform/channel_call.h"
#include "platform/platform_messenger.h"

namespace platform {

namespace {

using engine::EncodableMap;
using engine::EncodableValue;

// An upload answers when the file is sent: a large one on a slow link takes long.
constexpr std::chrono::minutes kUploadDeadline{10};

// The strings and the map are taken by value because they must live in the coroutine's frame, not
// in the caller's.
QCoro::Task<core::Result<bool>> callForBool(engine::BinaryMessenger* messenger, std::string method, EncodableMap arguments) {
  const ChannelReply reply =
      co_await invokeChannel(messenger, kAppCloudFileChannel, std::move(method),
                             std::make_unique<EncodableValue>(std::move(arguments)), kUploadDeadline);
  // Channel failures, a passed deadline or a missing messenger among them, keep their own code and
  // message.
  if (!reply.ok()) co_return core::Result<bool>::failure(reply.code, reply.message);
  // Only a real bool counts: an integer 1 ends as type_error. A stored false is still a success
  // that holds false.
  if (const bool* stored = reply.value.GetIf<bool>()) co_return core::Result<bool>::success(*stored);
  co_return core::Result<bool>::failure("type_error", "the upload answer is not a bool");
}

// The two calls differ only in targetKey, "key" or "userid"; the plugin reads the map by these
// exact names.
EncodableMap uploadArguments(std::string filePath, const char* targetKey, std::string target, std::string upToken) {
  return EncodableMap{
      {EncodableValue("filePath"), EncodableValue(std::move(filePath))},
      {EncodableValue(targetKey), EncodableValue(std::move(target))},
      {EncodableValue("upToken"), EncodableValue(std::move(upToken))},
  };
}

}  // namespace

QCoro::Task<core::Result<bool>> AppCloudFileBinding::uploadFile(std::string filePath, std::string key,
                                                           std::string upToken) const {
  // Not a coroutine itself: only the messenger pointer is passed on, so the returned task does not
  // need this binding to stay alive.
  return callForBool(messenger_, "uploadFile",
                     uploadArguments(std::move(filePath), "key", std::move(key), std::move(upToken)));
}

QCoro::Task<core::Result<bool>> AppCloudFileBinding::upload(std::string filePath, std::string userid,
                                                       std::string upToken) const {
  return callForBool(messenger_, "upload",
                     uploadArguments(std::move(filePath), "userid", std::move(userid), std::move(upToken)));
}

namespace AppCloudFile {

QCoro::Task<core::Result<bool>> uploadFile(std::string filePath, std::string key, std::string upToken) {
  // The temporary binding is gone when this returns, while the upload may still be running. The
  // messenger is looked up anew on each call, so nothing is cached here.
  return AppCloudFileBinding(platformMessenger()).uploadFile(std::move(filePath), std::move(key), std::move(upToken));
}

QCoro::Task<core::Result<bool>> upload(std::string filePath, std::string userid, std::string upToken) {
  return AppCloudFileBinding(platformMessenger()).upload(std::move(filePath), std::move(userid), std::move(upToken));
}

}  // namespace AppCloudFile

}  // namespace platform
