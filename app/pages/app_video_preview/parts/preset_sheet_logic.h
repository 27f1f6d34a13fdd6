// The preset sheet of the live page: the five preset slots of the selected camera (or
// NVR channel) with their pictures, the watch position, the three cruises, the
// calibration of the head and the 1 s status poll that follows them. Owned by the
// page's controller and registered under its tag for the sheet's view; UI thread only.
//
// Every operation that awaits holds a guard of this part and ends after a wait when it
// is gone; close() cancels the poll and the delayed actions.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"

namespace model {
class DeviceModel;
}
namespace player_binding {
class AppPlayerDesktop;
}

namespace pages {

class AppVideoPreviewState;
class PtzMotorControl;

class PresetSheetLogic final : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kTypeName = "PresetSheetLogic";

  // `player` takes the preset pictures; null: none are taken.
  PresetSheetLogic(AppVideoPreviewState& state, PtzMotorControl& motors, player_binding::AppPlayerDesktop* player);
  ~PresetSheetLogic() override;

  // The selected camera, or the selected channel of the selected NVR; none without.
  std::shared_ptr<model::DeviceModel> getPresetTargetDevice() const;
  // The id the preset pictures are kept under (the NVR channel's "<nvr>_<n>").
  std::optional<std::string> getPresetUid() const;
  // Makes the target's position list five entries long (from `presetValue`).
  void ensurePresetPositionList();
  std::optional<QString> getPresetFilePath(const QString& documentsFolder, int position) const;

  // ---- the sheet's buttons and tiles ----
  void onClickPresetEditButton();
  void onClickKanshouEdit();
  QCoro::Task<void> onClickPresetItem(int slot);
  QCoro::Task<void> onClickCruiseButton();
  QCoro::Task<void> onClickVerticalButton();
  QCoro::Task<void> onClickHorizontalButton();
  QCoro::Task<void> onClickPtzAdjust();

  // ---- the status poll of the cruises and the calibration ----
  void startQueryStatusTimer();
  void stopQueryStatusTimer();
  bool queryStatusTimerActive() const { return _queryTimer.isActive(); }
  // The app went to the background: the poll stops.
  void onPaused();
  // The page closed: the poll and every delayed action end.
  void close();

  // ---- pictures and the watch position ----
  void _setPresetPosition(int slot, const std::string& value);
  QCoro::Task<void> _refreshPresetDataProtrait();
  QCoro::Task<void> _refreshPresetData();
  QCoro::Task<void> _cameraAddPresetSnapshot(int slot);
  QCoro::Task<void> cameraDeletePresetSnapshot(int slot);
  QCoro::Task<void> _showKanshouSetting();
  QCoro::Task<void> _showKanshouAlert(int slot);
  QCoro::Task<void> _cameraToPreset(int slot);
  // The selected device's side of the preset pictures and the watch position.
  QCoro::Task<void> _dealWithPresetWatchPosition();
  QCoro::Task<void> preSyncPresetPosition();
  QCoro::Task<void> syncPresetPosition();
  QCoro::Task<void> syncKanshouPosition();

  // A question of the sheet: true for the confirming button, false for the other,
  // none when dismissed. Empty: the live page's question dialog.
  std::function<QCoro::Task<std::optional<bool>>(QString title, QString cancel, QString confirm)> presetQuestion;

  AppVideoPreviewState& state() const { return state_; }

  // What the vertical and the horizontal cruise button switch.
  struct AxisCruise;

 private:
  void toggleAxisCruise(const AxisCruise& axis);

  AppVideoPreviewState& state_;
  PtzMotorControl& motors_;
  player_binding::AppPlayerDesktop* player_;
  // The poll's timer and the sheet's delayed actions.
  core::TimerHandle _queryTimer;
  std::vector<core::TimerHandle> _presetDelayedActions;
  int _presetSelectionTick = 0;
};

}  // namespace pages
