// The detection-area dialog: header (title, the camera's name and area kind, close),
// body (loading, the error view with "重试一次", or the grid editor over the live picture
// with the side panel) and footer (hint, "取消", "保存"). A thin front over its state,
// its live background and its views; it closes with Accepted after a save of every
// sensor and Rejected otherwise.
#pragma once

#include <QDialog>
#include <QCoroTask>
#include <memory>

#include "pages/app_device_monitor/regional_cell_logic.h"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace engine {
class TextureSource;
}
namespace widgets {
class ProgressSpinner;
}

namespace pages {

class DetectionAreaDialogState;
class DetectionAreaSidePanel;
class DetectionGridEditor;
class IPlayerControl;
class LivePictureBackground;

class DetectionAreaDialog final : public QDialog {
  Q_OBJECT
 public:
  // `player` makes the background's scene textures, `textures` shows them (either may
  // be null: no background picture).
  DetectionAreaDialog(std::shared_ptr<model::DeviceModel> device, CustomAreaType areaType, IPlayerControl* player,
                      engine::TextureSource* textures, QWidget* parent = nullptr);
  ~DetectionAreaDialog() override;

  DetectionAreaDialogState& state() { return *state_; }
  LivePictureBackground& background() { return *background_; }
  DetectionGridEditor& editor() { return *editor_; }

  // The dialog's size in a window of `window`.
  static QSize sizeFor(QSize window);

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void done(int result) override;

 private:
  void redraw();
  void placeEditor();
  void layFooter();

  std::shared_ptr<model::DeviceModel> device_;
  DetectionAreaDialogState* state_;
  LivePictureBackground* background_;
  bool started_ = false;
  QPushButton* close_ = nullptr;
  QStackedWidget* body_ = nullptr;
  QLabel* errorText_ = nullptr;
  QWidget* editorBox_ = nullptr;
  DetectionGridEditor* editor_ = nullptr;
  DetectionAreaSidePanel* panel_ = nullptr;
  QWidget* footer_ = nullptr;
  QLabel* footerHint_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* save_ = nullptr;
  widgets::ProgressSpinner* saveSpinner_ = nullptr;
};

// Opens the dialog modally over the window (a click outside does not close it); true
// after a save.
QCoro::Task<bool> openDetectionAreaDialog(std::shared_ptr<model::DeviceModel> device, CustomAreaType areaType);

}  // namespace pages
