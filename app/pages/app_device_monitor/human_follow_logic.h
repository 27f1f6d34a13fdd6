// The camera's people-following functions on the detection and alarm tab: human framing,
// human tracking and human zoom tracking, as one table of what tells them apart. A switch
// change turns that function's switch into a spinner for the request and 500 ms after it,
// then shows what the provider left in the device model (the camera's answer, its last
// known state, or nothing without the command set). Framing and zoom tracking are written
// with the same command (2126/0) and their answers are told apart only by it, so only one
// of the two is out at a time: the other's switch is disabled meanwhile.
#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

#include "core/rx.h"
#include "model/interface/provider_types.h"
#include "pages/app_device_monitor/app_device_monitor_state.h"

namespace model {
class IDeviceSettingProvider;
}

namespace pages {

enum class FollowKind { framing, tracking, zoom };

struct FollowFunction {
  FollowKind kind;
  const char* title;        // translation keys
  const char* description;
  const char* second;       // the framing and tracking dialogs' second line; none for zoom
  const char* picture;      // resource path under ":/"
  const char* polishPicture;
  core::Rx<std::optional<int64_t>> model::DeviceModel::*state;
  QCoro::Task<bool> (model::IDeviceSettingProvider::*write)(model::ModelPtr, int64_t);
  bool sharesZoomCommand;   // framing and zoom share the command and its answers
};

const FollowFunction& followFunction(FollowKind kind);

class HumanFollowLogic {
 public:
  static constexpr const char* kTypeName = "HumanFollowLogic";
  static constexpr std::chrono::milliseconds kSettle{500};

  // `owner` holds the state; nothing touches the state once it is gone.
  HumanFollowLogic(AppDeviceMonitorState& state, QObject* owner) : state_(state), owner_(owner) {}

  core::Rx<bool> humanFramingLoading{false};
  core::Rx<bool> humanTrackingLoading{false};
  core::Rx<bool> zoomTrackLoading{false};
  // The stored UI language ("pl", "zh,CN", ...); empty while the system language is followed.
  core::Rx<std::optional<QString>> LanguageCode;

  core::Rx<bool>& loading(FollowKind kind);
  // The function's switch may be used: none of its own change is out, nor for framing and
  // zoom the other's.
  bool switchAllowed(FollowKind kind);

  QCoro::Task<void> setHumanFraming(bool on) { co_await setSwitch(FollowKind::framing, on); }
  QCoro::Task<void> setHumanTracking(bool on) { co_await setSwitch(FollowKind::tracking, on); }
  QCoro::Task<void> setZoomTracking(bool on) { co_await setSwitch(FollowKind::zoom, on); }
  QCoro::Task<void> setSwitch(FollowKind kind, bool on);

  void getappLanguageCode();
  // The framing or tracking picture for the UI locale and the stored language.
  QString pictureFor(FollowKind kind) const;

 private:
  AppDeviceMonitorState& state_;
  QPointer<QObject> owner_;
};

}  // namespace pages
