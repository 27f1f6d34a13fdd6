// The timed and motion recording plan lists: add and edit open the record-plan dialog
// (its own navigator, 600 x 1000) for the plan kind, and each row's time text.
#pragma once

#include <QCoroTask>
#include <QString>

#include "pages/app_action_plan/app_action_plan_args.h"
#include "pages/app_device_tf_video/tf_video_host.h"

namespace model {
class PlanModel;
}

namespace pages {

// The record-plan dialog with `args`; completes when it closed.
QCoro::Task<void> showPlanEditDialog(AppActionPlanArgs args);

class RecordPlanLogic {
 public:
  static constexpr const char* kTypeName = "RecordPlanLogic";
  explicit RecordPlanLogic(TfVideoHost& host) : host_(host) {}

  QCoro::Task<void> addRecordPlan();
  QCoro::Task<void> editRecordPlan(int index);

 private:
  TfVideoHost& host_;
};

class MotionRecordPlanLogic {
 public:
  static constexpr const char* kTypeName = "MotionRecordPlanLogic";
  explicit MotionRecordPlanLogic(TfVideoHost& host) : host_(host) {}

  QCoro::Task<void> addPlan();
  QCoro::Task<void> editPlan(int index);
  static QString getTimeString(const model::PlanModel& plan);

 private:
  TfVideoHost& host_;
};

}  // namespace pages
