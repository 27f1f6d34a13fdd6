// The detection-time choice of the detection and alarm tab: all day ("0"), daytime only
// ("1", 08:00 to 20:00), night only ("2", 20:00 to 08:00) and a custom period ("3", the
// plans of the plan list). `detectionSelect` is the choice the sheet edits; the applied
// one (`local_detection_select`) and the one stored for the device change only once the
// camera took it: a refusal keeps the shown choice and the device's plan list, and says
// "设置失败，请稍后再试".
#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/rx.h"
#include "pages/app_device_monitor/app_device_monitor_state.h"

namespace pages {

class DetectionTimeLogic {
 public:
  static constexpr const char* kTypeName = "DetectionTimeLogic";
  using ModelPtr = std::shared_ptr<model::DeviceModel>;

  // Whether the tab's current load read the device's plans (its list is then what the
  // camera holds).
  using PlansRead = std::function<bool(const ModelPtr&)>;

  // `owner` holds the state; nothing touches the state once it is gone.
  DetectionTimeLogic(AppDeviceMonitorState& state, QObject* owner, PlansRead plansRead);

  core::Rx<std::optional<QString>> detectionSelect;

  // The choice the device's motion plans mean (with the stored one deciding between a
  // daytime or night plan and a custom period), applied and stored. `current` tells
  // whether the load that read the plans is still the tab's.
  void filterUserSelection(const ModelPtr& device, const std::function<bool()>& current);
  // The stored choice into both values; nothing when none is stored.
  void initSelect();
  void saveSelect(const QString& code);
  // Applies `detectionSelect`; true when the device holds it (or nothing had to be sent).
  QCoro::Task<bool> _ok();
  // Removes every motion plan from the device; the list empties once it accepted. An
  // empty list sends nothing only when the load read it from the camera: after a failed
  // read the camera may hold plans the list does not show.
  QCoro::Task<bool> clear();
  // The plan list dialog of the device's motion (or human) plans; afterwards the choice
  // is "3" when the device has plans, else "0", and a dialog closed without a result
  // reads the plans again.
  QCoro::Task<void> jump();
  // The plan dialog's opener (tests put their own); completes with the dialog's result.
  using Opener = std::function<QCoro::Task<int>(ModelPtr device, bool human)>;
  void setOpener(Opener opener) { opener_ = std::move(opener); }

  // The subtitle of the daytime ("1") or night ("2") choice in a language.
  static QString rangeText(const QString& code, const std::string& language);
  // The sheet's height in a language.
  static int sheetHeight(const std::string& language) { return language == "zh" ? 448 : 520; }

 private:
  QCoro::Task<bool> sendAllWeekPlan(int64_t startMinute, int64_t endMinute);
  void apply(const QString& code);
  QCoro::Task<void> reRefresh(ModelPtr device);

  AppDeviceMonitorState& state_;
  QPointer<QObject> owner_;
  PlansRead plansRead_;
  Opener opener_;
};

}  // namespace pages
