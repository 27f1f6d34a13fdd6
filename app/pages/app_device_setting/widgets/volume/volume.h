// The volume row: "麦克风" and, when the device has a speaker, "喇叭". A drag moves
// only the shown position; the release saves.
#pragma once

#include "pages/app_device_setting/setting_cell_view.h"
#include "pages/app_device_setting/widgets/volume/volume_logic.h"

class QSlider;

namespace pages {

class Volume final : public app_device_setting::SettingCellView {
  Q_OBJECT
 public:
  explicit Volume(VolumeLogic& logic, QWidget* parent = nullptr);

  QSlider* micSlider() const { return mic_; }
  QSlider* speakerSlider() const { return speaker_; }

 protected:
  void watchDevice(model::DeviceModel& device, std::vector<core::Subscription>& into) override;
  void refresh() override;

 private:
  void releaseMic();
  void releaseSpeaker();

  VolumeLogic& logic_;
  QSlider* mic_;
  QSlider* speaker_;
  QWidget* speakerBox_;
};

}  // namespace pages
