// The cover over a device card while its firmware installs (firmwareLevel 10): black
// at 54 % with "固件升级中...", a progress bar and the percentage, the progress held
// to 0..100. When an upgrade it covered fails (level -1: refused, unanswered, or a
// camera that installed nothing), it says "固件升级失败" for 3 s. Absent otherwise; it
// follows the model by itself.
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "core/subscription.h"

namespace model {
class DeviceModel;
}

namespace pages::app_device_manage {

// firmwareProgress limited to 0..100.
int clampedFirmwareProgress(int64_t progress);

class FirmwareUpgradeMask final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int64_t kUpgrading = 10;
  static constexpr int64_t kFailed = -1;

  // Lies over `card` and follows its size.
  FirmwareUpgradeMask(std::shared_ptr<model::DeviceModel> model, QWidget* card);

  bool isCovering() const { return isVisible(); }
  // The failure text shows instead of the bar.
  bool showsFailure() const { return failing_; }
  int shownProgress() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void follow();

  std::shared_ptr<model::DeviceModel> model_;
  std::vector<core::Subscription> listeners_;
  bool covered_ = false;  // an upgrade was covered since the last failure shown
  bool failing_ = false;
};

}  // namespace pages::app_device_manage
