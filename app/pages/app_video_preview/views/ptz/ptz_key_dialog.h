// The PTZ key dialog of the live page: key control on or off, the scope (all devices or
// this device), one key per direction captured by pressing it, the arrow keys
// restored, save or cancel. While it is open the page's keyboard control rests.
#pragma once

#include <QCoroTask>
#include <QDialog>
#include <array>
#include <string>

#include "pages/app_video_preview/views/ptz/ptz_key_dialog_model.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace pages {

class AppVideoPreviewLogic;

class PtzKeyDialog final : public QDialog {
  Q_OBJECT
 public:
  explicit PtzKeyDialog(PtzKeyDialogModel model, QWidget* parent = nullptr);

  const PtzKeyDialogModel& model() const { return model_; }
  QPushButton* keyButton(PtzKeyboardAction action) const { return keys_[static_cast<size_t>(action)]; }
  QToolButton* scopeButton(PtzKeyboardConfigScope scope) const {
    return scope == PtzKeyboardConfigScope::global ? global_ : device_;
  }
  QCheckBox* enabledSwitch() const { return enabled_; }
  QLabel* errorLabel() const { return error_; }
  QPushButton* restoreButton() const { return restore_; }
  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* saveButton() const { return save_; }
  // The dialog's focus node: keys reach the dialog through it.
  QWidget* focusNode() const { return focusNode_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* buildTitle();
  QWidget* buildScope();
  QWidget* buildRow(PtzKeyboardAction action);
  void redraw();

  PtzKeyDialogModel model_;
  QWidget* focusNode_;
  QCheckBox* enabled_ = nullptr;
  QToolButton* global_ = nullptr;
  QToolButton* device_ = nullptr;
  std::array<QPushButton*, 4> keys_{};
  QLabel* error_ = nullptr;
  QPushButton* restore_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* save_ = nullptr;
};

// Ends keyboard and overlay control, marks the dialog open on the page's state, shows
// the dialog over `context`'s window for `deviceId` and completes when it has closed
// (at once for an empty id). The dialog closes when the controller goes.
QCoro::Task<void> showPtzKeyboardSettingsDialog(QWidget* context, std::string deviceId, AppVideoPreviewLogic* controller);

}  // namespace pages
