// The NVR's add-camera dialog and its help sheet. AddNvrChannelDialog: a close button,
// the base station picture, "基站连接成功", "摄像机连接中，请稍后" (with the loading
// animation while the NVR had free channels when it opened), the cameras as rows that
// follow the channel list (a tap on the left part renames an on-line camera, the
// cross removes it), "找不到设备?" (same condition) and "完成". NoFindDeviceSheet: what
// to do when a camera does not show up, closed by "我知道了".
#pragma once

#include <memory>
#include <vector>

#include "core/rx.h"
#include "pages/app_device_setting/nvr_channel_list_logic.h"
#include "widgets/message_dialog/message_dialog.h"

class QVBoxLayout;

namespace model {
class DeviceModel;
}

namespace pages {

class NvrChannelListLogic;

class AddNvrChannelDialog final : public widgets::AnswerDialog<bool> {
  Q_OBJECT
 public:
  using Channels = core::RxList<std::shared_ptr<model::DeviceModel>>;
  AddNvrChannelDialog(QWidget* host, NvrChannelListLogic& logic, Channels& channels, int64_t maxChannels);

  // The shown camera rows' "<number>-<name>" lines, in order.
  QStringList rowTitles() const;

 protected:
  int cardWidth(const QRect& area) const override;

 private:
  void rebuildRows();
  QWidget* cameraRow(const std::shared_ptr<model::DeviceModel>& entry, bool last);

  NvrChannelListLogic& logic_;
  Channels& channels_;
  QVBoxLayout* rows_ = nullptr;
  std::vector<ShownChannel> shown_;
  bool built_ = false;
};

class NoFindDeviceSheet final : public widgets::AnswerDialog<bool> {
  Q_OBJECT
 public:
  explicit NoFindDeviceSheet(QWidget* host);

 protected:
  int cardWidth(const QRect& area) const override;
};

}  // namespace pages
