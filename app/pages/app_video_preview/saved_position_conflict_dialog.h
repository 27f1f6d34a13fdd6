// The dialog asked when a device is dropped on a cell that another device or lens
// saved: "保存位置冲突" with the choices cancel, place elsewhere automatically, or take
// the cell, and the box "记住操作，不再提示". A click outside does not close it; closed
// without a button it answers (cancel, not remembered).
#pragma once

#include <QDialog>

#include "pages/app_video_preview/saved_position_conflict_policy.h"

class QCheckBox;

namespace core {
class Navigator;
}

namespace pages {

class SavedPositionConflictDialogView : public QDialog {
  Q_OBJECT
 public:
  explicit SavedPositionConflictDialogView(QWidget* parent = nullptr);
  // The answer so far: the button pressed (cancel until one is) and the box's state.
  LiveSavedPositionConflictResult result() const;

 private:
  void choose(LiveSavedPositionConflictAction action);

  QCheckBox* remember_ = nullptr;
  std::optional<LiveSavedPositionConflictAction> chosen_;
};

// Shows the dialog over a navigator's window (the root navigator when null).
class LiveSavedPositionConflictDialog : public SavedPositionConflictDialog {
 public:
  explicit LiveSavedPositionConflictDialog(core::Navigator* navigator = nullptr) : navigator_(navigator) {}
  QCoro::Task<LiveSavedPositionConflictResult> show() override;

 private:
  core::Navigator* navigator_;
};

}  // namespace pages
