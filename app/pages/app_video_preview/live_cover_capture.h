// Live covers: a JPEG of a device's (or an NVR channel's) running stream that the
// device list shows as its picture. A capture asks the native player for a snapshot
// into the cover file, waits until the file is completely written (two readings 100 ms
// apart with the same new size and time), and tells the list to redraw. Captures for
// cells of a live extension window are validated first: taken into a temporary file,
// checked for a picture that is not all black, retried, and only a usable picture
// replaces the cover. Captures of one client handle run one after the other; the same
// cover path is never captured twice at once. UI thread only; every wait is on the
// current core::Clock.
#pragma once

#include <QCoroTask>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace model {
class DeviceDesktop;
}

namespace pages {

class SerialChain;

class LiveCoverCapture {
 public:
  // A cover file of this size or less is not a picture.
  static constexpr int64_t kMinCoverBytes = 513;

  struct Hooks {
    // The player's snapshot of (client handle, channel) into a file; true when taken.
    std::function<QCoro::Task<bool>(int64_t clientPtr, int channel, std::string path)> snapshot;
    // The signed-in user's cover folder, or none when it could not be made.
    std::function<QCoro::Task<std::optional<std::string>>()> userCoverFolder;
    // A new cover of (entry, channel) is on disk.
    std::function<void(model::DeviceDesktop& entry, int channel, const std::string& file)> notify;
  };

  explicit LiveCoverCapture(Hooks hooks);
  ~LiveCoverCapture();
  LiveCoverCapture(const LiveCoverCapture&) = delete;
  LiveCoverCapture& operator=(const LiveCoverCapture&) = delete;

  // Schedules a capture and completes once it is scheduled (or found not needed).
  // Without `refresh`, a stored cover larger than 512 bytes is shown as it is.
  QCoro::Task<void> updateLiveCover(std::shared_ptr<model::DeviceDesktop> entry, int64_t clientPtr, int channel,
                                    bool refresh = true, bool validateExtensionCover = false);
  // Forgets the pending paths and the per-handle chains (captures already running end
  // on their own).
  void clear();
  bool isPending(const std::string& coverPath) const { return pending_.count(coverPath) > 0; }

  // "live_<id>.jpg", or "live_<id>_<channel>.jpg" for an NVR, in `folder` (the covers'
  // one path builder, live_cover_file.h); none when the id is no plain file-name part.
  static std::optional<std::string> coverPath(const std::string& folder, const std::string& deviceId, bool isNvr,
                                              int channel);
  // Completes true once two checks 100 ms apart see the same new, non-empty size and
  // time (differing from `before` when given); false after 50 checks.
  struct FileStamp {
    int64_t size = 0;
    int64_t modifiedMs = 0;
  };
  static QCoro::Task<bool> waitForFileUpdate(std::string path, std::optional<FileStamp> before);
  // True when the picture, decoded at 32 × 18, has at least three pixels with a colour
  // value above 3.
  static bool isUsableExtensionLiveCover(const std::string& path);

 private:
  QCoro::Task<void> capture(std::shared_ptr<model::DeviceDesktop> entry, int64_t clientPtr, int channel,
                            std::string coverFile, bool validate);
  QCoro::Task<void> captureSteps(std::shared_ptr<model::DeviceDesktop> entry, int64_t clientPtr, int channel,
                                 std::string coverFile, bool validate);

  Hooks hooks_;
  std::set<std::string> pending_;
  std::map<int64_t, std::shared_ptr<SerialChain>> tails_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace pages
