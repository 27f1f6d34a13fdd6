// The V2 area editor: the title "检测区域", the 16:9 canvas (720 wide) over the camera's
// optional live picture, the live-picture switch, the tool row (default area, add,
// remove, "n/6") and "取消" / "保存". The polygon lives only in the dialog until the
// camera took it; a refused save keeps the dialog open with the user's points.
#pragma once

#include <QCoroTask>
#include <QDialog>
#include <memory>

#include "core/rx.h"
#include "pages/app_device_ai_detection/area_editor/v2_area_points.h"

class QLabel;
class QPushButton;

namespace engine {
class TextureSource;
}
namespace widgets {
class ProgressSpinner;
}  // namespace widgets

namespace pages {

class IPlayerControl;
class LivePictureBackground;
class LivePictureSwitchRow;
class V2AreaCanvas;

class V2AreaEditorDialog final : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kContentWidth = 720;

  // `saving` is the owner's busy flag, raised while the save is out. `player` makes the
  // background's scene textures and `textures` shows them (either may be null: no
  // picture).
  V2AreaEditorDialog(std::shared_ptr<model::DeviceModel> device, v2_area::Rule rule, core::Rx<bool>& saving,
                     IPlayerControl* player, engine::TextureSource* textures, QWidget* parent = nullptr);
  ~V2AreaEditorDialog() override;

  const v2_area::Points& points() const { return points_; }
  bool saving() const { return saving_; }
  LivePictureBackground& background() { return *background_; }
  V2AreaCanvas& canvas() { return *canvas_; }

  void _addPoint();
  void _removePoint();
  void _resetDefaultArea();
  QCoro::Task<void> _save();

 protected:
  void done(int result) override;

 private:
  void redraw();

  std::shared_ptr<model::DeviceModel> device_;
  v2_area::Rule rule_;
  core::Rx<bool>& detailSaving_;
  v2_area::Points points_;
  bool saving_ = false;
  bool closed_ = false;
  LivePictureBackground* background_ = nullptr;
  V2AreaCanvas* canvas_ = nullptr;
  LivePictureSwitchRow* switchRow_ = nullptr;
  QPushButton* reset_ = nullptr;
  QPushButton* add_ = nullptr;
  QPushButton* remove_ = nullptr;
  QLabel* counter_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* save_ = nullptr;
  widgets::ProgressSpinner* saveSpinner_ = nullptr;
  core::Subscription connectStateWorker_;
  core::Subscription onlineStatusWorker_;
};

// Opens the editor modally over the active window for the device's area or package
// rule; true when a polygon was saved.
QCoro::Task<bool> openV2AreaEditor(std::shared_ptr<model::DeviceModel> device, v2_area::Rule rule,
                                   core::Rx<bool>& saving);

}  // namespace pages
