#include "device/commands/snapshot_command.h"

#include <QCoroTask>
#include <QMetaObject>
#include <fstream>

#include "core/coro.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/command_request.h"
#include "device/p2p_device/p2p_command.h"
#include "logging/kq_log.h"
#include "platform/shared_reply.h"

namespace device {

std::optional<std::filesystem::path> SnapshotCommand::picturePath(const std::string& id) const {
  if (!isSafeDeviceId(id)) return std::nullopt;
  const auto folder = session().getDeviceDirectory();
  if (!folder) return std::nullopt;
  return *folder / "images" / (id + "_snapshot");
}

SnapshotFile SnapshotCommand::findStoredPicture(const std::string& id) const {
  const auto path = picturePath(id);
  if (!path) return std::nullopt;
  std::error_code error;
  if (!std::filesystem::is_directory(path->parent_path(), error)) {
    std::filesystem::create_directories(path->parent_path(), error);
    return std::nullopt;
  }
  if (std::filesystem::is_regular_file(*path, error)) return path;
  return std::nullopt;
}

SnapshotFile SnapshotCommand::savePicture(const std::vector<uint8_t>& bytes, const std::string& id) const {
  const auto path = picturePath(id);
  if (!path) return std::nullopt;
  std::error_code error;
  std::filesystem::create_directories(path->parent_path(), error);
  std::ofstream out(*path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  if (!out) {
    KQLog::file("snapshot of " + id + " could not be saved", "P2P");
    return std::nullopt;
  }
  return path;
}

void SnapshotCommand::setSnapshotCacheFile(SnapshotFile file) {
  _snapshotCacheFile = std::move(file);
  P2PBasisDevice& device = session();
  const SnapshotFile value = _snapshotCacheFile;
  device.notifyListeners<P2PBasisDevice&, SnapshotFile>(
      [&device, value](const SnapshotListener& listener) { listener(device, value); });
}

QCoro::Task<SnapshotFile> SnapshotCommand::getSnapshot(bool useCache, std::chrono::seconds timeout) {
  CameraDevice& device = session();
  if (useCache) {
    if (!_snapshotCacheFile) setSnapshotCacheFile(findStoredPicture(device.id));
    co_return SnapshotFile(_snapshotCacheFile);
  }
  auto self = core::guard(&device);
  auto pending = device.p2pCommand().writeCgiAndWait("snapshot.cgi?res=1&", replyIdIs(kSnapshotReplyId), timeout,
                                                     {.needLogin = true, .timeout = timeout});
  const CommandResult reply = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, std::nullopt);
  if (!reply.isSuccess || !reply.data || reply.data->empty()) co_return std::nullopt;
  SnapshotFile saved = savePicture(*reply.data, device.id);
  if (saved) setSnapshotCacheFile(saved);
  co_return saved;
}

QCoro::Task<SnapshotFile> SnapshotCommand::getNVRSnapshot(std::string channelId, int channel, bool useCache,
                                                          std::chrono::seconds timeout) {
  if (!isSafeDeviceId(channelId) || channel < 0) co_return std::nullopt;
  if (useCache) {
    if (SnapshotFile stored = findStoredPicture(channelId)) co_return stored;
  }
  CameraDevice& device = session();
  auto self = core::guard(&device);
  auto turn = takeChannelTurn();
  if (!co_await std::move(turn)) co_return std::nullopt;  // the session went while waiting
  // Handed on however this request ends, unless the session (and this layer) went.
  const auto handOn = [self, this](void*) {
    if (self) passChannelTurn();
  };
  const std::unique_ptr<void, decltype(handOn)> turnHeld(this, handOn);
  auto pending = device.p2pCommand().writeCgiAndWait("snapshot.cgi?res=1&#" + std::to_string(channel),
                                                     replyIdIs(kSnapshotReplyId), timeout,
                                                     {.needLogin = true, .timeout = timeout});
  const CommandResult reply = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, std::nullopt);
  if (!reply.isSuccess || !reply.data || reply.data->empty()) co_return std::nullopt;
  co_return savePicture(*reply.data, channelId);
}

QCoro::Task<bool> SnapshotCommand::takeChannelTurn() {
  if (!channelTurnTaken_) {
    channelTurnTaken_ = true;
    co_return true;
  }
  auto turn = std::make_shared<Turn>();
  channelTurns_.push_back(turn);
  auto awaiter = Turn::wait(turn);
  co_return co_await awaiter;
}

void SnapshotCommand::passChannelTurn() {
  if (channelTurns_.empty()) {
    channelTurnTaken_ = false;
    return;
  }
  handedTurn_ = channelTurns_.front();
  channelTurns_.pop_front();
  std::shared_ptr<Turn> next = handedTurn_;
  // Resumed from the event loop, not inside the ending request.
  QMetaObject::invokeMethod(
      &session(), [next] { next->set(true); }, Qt::QueuedConnection);
}

SnapshotCommand::~SnapshotCommand() {
  // Requests still waiting for a turn end with no picture.
  auto waiting = std::move(channelTurns_);
  if (handedTurn_) waiting.push_front(handedTurn_);  // a turn already given wins over this
  for (const auto& turn : waiting) turn->set(false);
}

QCoro::Task<void> SnapshotCommand::tearDown() {
  if (_snapshotCacheFile) {
    std::error_code error;
    std::filesystem::remove(*_snapshotCacheFile, error);
  }
  co_return;
}

}  // namespace device
