// The recording-type row: the choice sheet (none, all day, timed plans, motion plans and,
// where supported, smart mode) and the five writes a choice makes, awaited in turn. Plan
// words go back only from lists read in the current load (read first otherwise), so a
// camera's plans are never replaced by empty slots; the new type shows once the camera
// took every write, and after a refusal the tab reads the settings again. Also the watch
// that reads the motion or human sensitivity when the motion-recording kind changes.
#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>

#include "core/subscription.h"
#include "pages/app_device_tf_video/tf_video_host.h"

class QWidget;

namespace pages {

class RecordCellLogic {
 public:
  static constexpr const char* kTypeName = "RecordCellLogic";

  // `reload` reads the camera's recording settings again (after a refused write).
  RecordCellLogic(TfVideoHost& host, std::function<QCoro::Task<void>()> reload)
      : host_(host), reload_(std::move(reload)) {}

  static QString getName(RecordType type);
  // The sheet over `context`, then the writes of the choice.
  QCoro::Task<void> clickChangeRecordType(QWidget* context);
  // The writes of a choice; true when the camera took them all.
  QCoro::Task<bool> applyRecordType(RecordType type);

  QCoro::Task<bool> recordPlanTypeEnable(std::shared_ptr<model::DeviceModel> device, int64_t enable);
  QCoro::Task<bool> recordMotionPlanTypeEnable(std::shared_ptr<model::DeviceModel> device, int64_t enable);
  QCoro::Task<bool> recordDayTyepEnable(std::shared_ptr<model::DeviceModel> device, int64_t enable);
  QCoro::Task<bool> aovRecordPlanTypeEnable(std::shared_ptr<model::DeviceModel> device);
  QCoro::Task<bool> recordSmartEnable(std::shared_ptr<model::DeviceModel> device, int64_t mode);

  // Watches the motion-recording kind of the device selected now.
  void onInit();
  void onClose() { _motionTypWorker = {}; }

 private:
  QCoro::Task<bool> ensurePlansRead(std::shared_ptr<model::DeviceModel> device);

  TfVideoHost& host_;
  std::function<QCoro::Task<void>()> reload_;
  core::Subscription _motionTypWorker;
};

}  // namespace pages
