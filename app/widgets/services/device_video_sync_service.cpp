/*
 * Keeps the cells' control states in step with the page in front. A page switch sets the active
 * play mode, and the listener added in onInit() then re-filters the device list, puts the page's
 * defaults on and re-checks the off-page timers. An overlay action arrives as a name and a
 * QVariant, is found in a table, checked for its kind and passed on as an update with one field
 * set.
 */
#include "widgets/services/device_video_sync_service.h"

#include <QCoreApplication>
#include <array>
#include <memory>

#include "core/service_locator.h"
#include "widgets/device_list/app_device_logic.h"

namespace widgets {
namespace device_video_sync_service {

using Update = VideoControlStates::ControlUpdate;

enum class ValueKind { flag, number, text };

// One row per action: put writes a single field of a fresh update and leaves the others as they
// were.
struct ControlAction {
  const char* name;
  ValueKind kind;
  void (*put)(Update&, const QVariant&);
};

// The page restrictions (talk on the live page, speed on the replay pages) are
// updateVideoControlState's own.
const std::array<ControlAction, 8> kControlActions{{
    {"play_pause", ValueKind::flag, [](Update& u, const QVariant& v) { u.isPlaying = v.toBool(); }},
    {"listen", ValueKind::flag, [](Update& u, const QVariant& v) { u.isListening = v.toBool(); }},
    {"record", ValueKind::flag, [](Update& u, const QVariant& v) { u.isRecording = v.toBool(); }},
    {"talk", ValueKind::flag, [](Update& u, const QVariant& v) { u.isTalking = v.toBool(); }},
    {"talk_device_only", ValueKind::flag, [](Update& u, const QVariant& v) { u.isDeviceTalkOnly = v.toBool(); }},
    {"talk_device_warning", ValueKind::text,
     [](Update& u, const QVariant& v) { u.deviceTalkWarningMessage = v.toString(); }},
    {"talk_loading", ValueKind::flag, [](Update& u, const QVariant& v) { u.isOpeningTalk = v.toBool(); }},
    {"speed", ValueKind::number, [](Update& u, const QVariant& v) { u.playbackSpeed = v.toDouble(); }},
}};

// QVariant converts freely, so the stored type is checked first: without this, true sent as
// "speed" would become 1.0. An int 1 for "play_pause" is refused as well.
bool hasKind(const QVariant& value, ValueKind kind) {
  switch (value.typeId()) {
    case QMetaType::Bool:
      return kind == ValueKind::flag;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
      return kind == ValueKind::number;
    case QMetaType::QString:
      return kind == ValueKind::text;
    default:
      return false;
  }
}

}  // namespace device_video_sync_service

DeviceVideoSyncService::DeviceVideoSyncService()
    : ReplaySourceSwitch(static_cast<VideoCellMaps&>(*this), static_cast<VideoControlStates&>(*this)),
      OffPagePause(static_cast<VideoCellMaps&>(*this), static_cast<VideoControlStates&>(*this), model::activePlayMode(),
                   this),
      appdir(QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString()),
      activePlayMode(model::activePlayMode()) {
  // Runs before onInit() adds the listener, so no defaults are put on cells here.
  activePlayMode.set(DesktopPlayMode::livePlayMode);
}

DeviceVideoSyncService::~DeviceVideoSyncService() = default;

void DeviceVideoSyncService::onInit() { _setupListeners(); }

void DeviceVideoSyncService::_setupListeners() {
  auto& locator = core::Locator::global();
  // find() right after lazyPut() creates the controller now, so the first switch already has a
  // device list to filter.
  if (!locator.isRegistered<AppDeviceLogic>()) {
    (void)locator.lazyPut<AppDeviceLogic>([] { return std::make_shared<AppDeviceLogic>(); });
    (void)locator.find<AppDeviceLogic>();
  }
  _subscriptions.push_back(activePlayMode.listen([this](const DesktopPlayMode& mode) {
    _updateVisibleControlStates(mode);
    _refreshOffPagePauseMonitoring();
  }));
}

void DeviceVideoSyncService::onClose() {
  // The listener goes first, so a later mode change can't start the timers again.
  _subscriptions.clear();
  endOffPagePause();
}

void DeviceVideoSyncService::switchPlayMode(DesktopPlayMode mode) {
  // The service starts in live mode, so a first switch to live changes no value and wakes no
  // listener; the defaults are then put on directly.
  const bool first = !switched_;
  switched_ = true;
  if (activePlayMode.value() != mode)
    activePlayMode.set(mode);  // the listener puts the defaults on
  else if (first)
    _updateVisibleControlStates(mode);
  _refreshOffPagePauseMonitoring();
}

void DeviceVideoSyncService::_updateVisibleControlStates(DesktopPlayMode mode) {
  if (auto* devices = core::tryFind<AppDeviceLogic>()) (void)devices->updateFilteredDevices();
  // at() throws for a mode missing from the map, so a new play mode needs its entry there.
  _initializeControlStates(playModeToTypeMap.at(mode));
}

void DeviceVideoSyncService::switchLayoutMode(LayoutMode layout) {
  currentLayoutMode.put(activePlayMode.value(), layout);
}

void DeviceVideoSyncService::handleVideoControlAction(int64_t key, const QString& action, const QVariant& value) {
  using namespace device_video_sync_service;
  for (const ControlAction& row : kControlActions) {
    if (action != QLatin1String(row.name)) continue;
    // A known name with a wrong kind ends here, before any update is built.
    if (!hasKind(value, row.kind)) return;
    Update update;
    row.put(update, value);
    updateVideoControlState(activePlayType(), key, update);
    return;
  }
}

}  // namespace widgets
