// The recording settings of the NVR channel selected in the window: the read (a reply
// for a channel no longer selected is dropped), the write (no recording goes out as the
// plan mode with an empty grid; values not given are the ones last read; a success reads
// the channel again), the mode sheet and the hour grid dialog's operations.
#pragma once

#include <QCoroTask>
#include <optional>
#include <string>

#include "core/rx.h"
#include "pages/app_device_tf_video/tf_video_host.h"

class QWidget;

namespace pages {

class NvrRecordLogic {
 public:
  explicit NvrRecordLogic(TfVideoHost& host) : host_(host) {}

  // The controller the logic belongs to (a dialog it opens closes when it goes).
  QObject* owner() const { return host_.owner; }
  // A write is running (the rows show their busy marks).
  core::Rx<bool> writing{false};

  QCoro::Task<void> getNvrRelayChnVideoSet(int64_t channel);
  QCoro::Task<bool> nvrRelayChnVideoPlanSet(std::optional<int64_t> recMode, std::optional<std::string> recCus,
                                            std::optional<int64_t> audioEnable);
  // The mode sheet over `context`.
  QCoro::Task<void> goVideoSet(QWidget* context);
  // The grid dialog over `context`; completes when it closed.
  QCoro::Task<void> showEditNvrRecordPlanDialog(QWidget* context);
  // Loads the channel's grid into recCus in the dialog's order; false (after the toast
  // "保存失败") for a grid that is not 168 hours.
  bool openGrid();
  // A tap on cell `index` (hour * 7 + day) of recCus; asks over `context` before
  // replacing another mode's hour.
  QCoro::Task<void> tapCell(QWidget* context, int index);
  static QCoro::Task<std::optional<bool>> showConfirmReplacePop(QWidget* context);
  // Writes the edited grid in the NVR's order with the plan mode.
  void saveRecCus();

 private:
  TfVideoHost& host_;
};

}  // namespace pages
