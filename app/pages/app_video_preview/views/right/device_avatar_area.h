// The leading part of a device row: the round avatar (an NVR's picture, the device's
// live cover, or the state icon on the state colour), a ring while the device connects,
// and the preview button (always for an NVR, on hover for a device). A tap starts or
// stops the preview; a press held 300 ms drags the device's live view out.
#pragma once

#include <QWidget>
#include <memory>

#include "pages/app_video_preview/views/right/device_row_rules.h"
#include "pages/app_video_preview/views/right/the_right_context.h"

class QToolButton;

namespace model {
class DeviceDesktop;
}

namespace pages {

class AvatarPreviewButton;
class LiveCoverPicture;
class LiveDragStarter;

class DeviceAvatarArea final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSide = 40;

  DeviceAvatarArea(TheRightContext context, std::shared_ptr<model::DeviceDesktop> entry, int rowIndex,
                   const DeviceRowLook& look, bool playing, QWidget* parent = nullptr);

  void setHovered(bool hovered);
  bool isDraggable() const { return draggable_; }
  // Null unless reachable and not connecting.
  QToolButton* previewButton() const;
  bool isPreviewShown() const;
  LiveDragStarter* dragStarter() const { return drag_; }
  LiveCoverPicture* cover() const { return cover_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void pressAt(QPoint localPos);
  void releaseAt(QPoint localPos);
  void togglePreview();
  void showPreview(bool shown);

  TheRightContext context_;
  std::shared_ptr<model::DeviceDesktop> entry_;
  int rowIndex_;
  bool playing_;
  bool active_ = false;  // the preview can be toggled here
  bool draggable_ = false;
  bool isNvr_ = false;
  QWidget* avatar_ = nullptr;
  LiveCoverPicture* cover_ = nullptr;
  AvatarPreviewButton* preview_ = nullptr;
  LiveDragStarter* drag_ = nullptr;
};

}  // namespace pages
