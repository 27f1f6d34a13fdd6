// The night-vision section: "视频管理", "夜视模式" and the option rows of the variant
// that suits the camera (full colour, black-and-white and smart, automatic, black
// light), the selected one marked.
#pragma once

#include <optional>
#include <vector>

#include "pages/app_device_setting/setting_cell_view.h"
#include "pages/app_device_setting/widgets/video_manage/video_manage_logic.h"

class QVBoxLayout;

namespace pages {

class FullColourCard;

class VideoManage final : public app_device_setting::SettingCellView {
  Q_OBJECT
 public:
  enum class Variant { fullColour, heibaiZhineng, automatic, blackLight };

  explicit VideoManage(VideoManageLogic& logic, QWidget* parent = nullptr);
  ~VideoManage() override;

  Variant variant() const { return variant_; }

 protected:
  void watchDevice(model::DeviceModel& device, std::vector<core::Subscription>& into) override;
  void refresh() override;

 private:
  struct Row {
    app_device_setting::CheckRow* row;
    std::function<bool()> checked;
  };
  void addRow(const char* title, const char* description, std::function<QCoro::Task<void>()> run,
              std::function<bool()> checked, int inset = 0);
  void rebuildRows();
  QCoro::Task<std::optional<bool>> showTimingSheet();
  QCoro::Task<void> showHours();
  QCoro::Task<void> showInstallTips();

  VideoManageLogic& logic_;
  QVBoxLayout* rows_;
  std::vector<Row> shown_;
  FullColourCard* card_ = nullptr;
  Variant variant_ = Variant::automatic;
};

}  // namespace pages
