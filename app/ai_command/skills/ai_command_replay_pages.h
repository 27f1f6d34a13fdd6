// The two playback pages as the replay skills and the replay snapshot drive them. One
// request holds one page: `open` switches the home tab to it (cloud playback 2,
// device recording 3) and waits for its controller; play, stop and sound then go to
// that controller. The controller and the device list are guarded across every wait:
// a controller gone answers "app_not_ready", an entry no longer listed
// "device_not_found", both with the device data, in place of the page's answer.
#pragma once

#include <QPointer>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "ai_command/ai_command_request.h"
#include "ai_command/skills/ai_command_device_matcher.h"
#include "core/clock.h"
#include "translations/tr.h"

class QObject;
namespace model {
class DeviceDesktop;
class DeviceModel;
}  // namespace model
namespace pages {
class AppCloudPlayLogic;
class AppLocalPlayLogic;
}  // namespace pages
namespace widgets {
// widgets/file_panel/replay_timeline_load_policy.h: the playback pages' policy.
enum class ReplayTimelineLoadPolicy;
}  // namespace widgets

namespace ai_command {

enum class ReplayPageKind { cloud, local };

constexpr const char* kMainNotReady = shell::trNoop("客户端主界面尚未初始化，请先进入主界面。");

// How long a playback page's controller is looked for after the tab switch, and how often.
constexpr std::chrono::milliseconds kReplayPageWait{3000};
constexpr std::chrono::milliseconds kReplayPagePoll{80};

// A page's answer ({ok, code, message, data}), or the failure that stands for it.
struct ReplayPageAnswer {
  bool ok = false;
  std::string code;
  std::string message;
  OrderedJson data = OrderedJson::object();
};

class AiCommandReplayPage {
 public:
  AiCommandReplayPage(ReplayPageKind kind, AiCommandDeviceMatch match);

  // "云回放模块尚未初始化，请先进入主界面后重试。" or the device-recording one.
  const char* notReadyMessage() const;
  // `_switchToCloudReplayPage` / `_switchToLocalReplayPage`: the tab switch, then the
  // controller looked for every 80 ms for 3 s, then once more. False: none came.
  QCoro::Task<bool> open();
  QCoro::Task<ReplayPageAnswer> play(std::shared_ptr<model::DeviceModel> target, core::PreciseTime at,
                                     widgets::ReplayTimelineLoadPolicy policy);
  QCoro::Task<ReplayPageAnswer> stop(std::shared_ptr<model::DeviceModel> target, bool unselect);
  QCoro::Task<ReplayPageAnswer> applyAudio(std::shared_ptr<model::DeviceModel> target, std::optional<bool> enabled,
                                           std::optional<int> volumePercent);

 private:
  // The failure that stands for the page's answer when the controller, the device list
  // or the matched entry went.
  std::optional<ReplayPageAnswer> gone() const;
  // The page's answer once it came, or the failure that stands for it.
  template <typename Result>
  QCoro::Task<ReplayPageAnswer> settled(QCoro::Task<Result> call);
  pages::AppCloudPlayLogic& cloudPage() const;
  pages::AppLocalPlayLogic& localPage() const;

  ReplayPageKind kind_;
  AiCommandDeviceMatch match_;
  QPointer<QObject> devices_;
  QPointer<QObject> page_;
};

// The model the device-recording page plays: a camera's own model, or the model in
// the NVR's channel slot (none when the channel names no filled slot).
std::shared_ptr<model::DeviceModel> _resolveLocalReplayTargetDevice(const model::DeviceDesktop& entry,
                                                                    std::optional<int64_t> channel);

}  // namespace ai_command
