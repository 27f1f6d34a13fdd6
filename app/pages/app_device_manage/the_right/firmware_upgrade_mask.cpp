/*
 * Paints a translucent cover over a device card and decides when it shows. Changes of the model's
 * firmware level or progress both end in follow(), which sets the two flags, fits the cover to the
 * card and shows or hides it; painting then reads the flag and the current progress. A failure
 * counts when this cover has seen the upgrade running, so a card built on an already failed model
 * stays uncovered.
 */
#include "pages/app_device_manage/the_right/firmware_upgrade_mask.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>

#include "core/clock.h"
#include "model/view_model/device_model.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"

namespace pages::app_device_manage {
namespace firmware_upgrade_mask {
namespace {

constexpr int kBarWidth = 160;
constexpr int kBarHeight = 6;
constexpr int kTextSize = 13;  // pixels: the cover ignores the text scaling
constexpr int kRadius = 8;
constexpr std::chrono::seconds kFailureShown{3};

}  // namespace
}  // namespace firmware_upgrade_mask

using namespace firmware_upgrade_mask;

// Clamps in 64 bits before narrowing, so 5000000000 gives 100 instead of a wrapped int; -3 gives
// 0.
int clampedFirmwareProgress(int64_t progress) { return static_cast<int>(std::clamp<int64_t>(progress, 0, 100)); }

FirmwareUpgradeMask::FirmwareUpgradeMask(std::shared_ptr<model::DeviceModel> model, QWidget* card)
    : QWidget(card), model_(std::move(model)) {
  setObjectName(QStringLiteral("firmwareUpgradeMask"));
  card->installEventFilter(this);
  // Ignores the delivered value: follow() reads the model again, so one handler serves both
  // fields.
  const auto changed = [this](const auto&) { follow(); };
  listeners_.push_back(model_->firmwareLevel.listen(changed));
  listeners_.push_back(model_->firmwareProgress.listen(changed));
  // Covers at once when the upgrade was already running before the card was built.
  follow();
}

int FirmwareUpgradeMask::shownProgress() const { return clampedFirmwareProgress(model_->firmwareProgress.value()); }

void FirmwareUpgradeMask::follow() {
  const int64_t level = model_->firmwareLevel.value();
  if (level == kUpgrading) {
    covered_ = true;
    // A retry within the three seconds replaces the failure text with the bar.
    failing_ = false;
  } else if (level == kFailed && covered_) {
    // Clearing this makes the failure show once: when the timer calls follow() with the level
    // still -1, no branch applies and the cover hides.
    covered_ = false;
    failing_ = true;
    core::Clock::instance().singleShot(kFailureShown, this, [this] {
      failing_ = false;
      follow();
    });
  } else if (level != kFailed) {
    failing_ = false;
  }
  const bool covering = level == kUpgrading || failing_;
  if (auto* card = parentWidget()) setGeometry(card->rect());
  setVisible(covering);
  if (covering) raise();
  update();
}

bool FirmwareUpgradeMask::eventFilter(QObject* watched, QEvent* event) {
  // The event still goes on to the card, which lays itself out as usual.
  if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  return QWidget::eventFilter(watched, event);
}

void FirmwareUpgradeMask::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 138));
  painter.drawRoundedRect(rect(), firmware_upgrade_mask::kRadius, firmware_upgrade_mask::kRadius);
  QFont font = painter.font();
  font.setPixelSize(kTextSize);
  painter.setFont(font);
  const int middle = height() / 2;
  painter.setPen(Qt::white);
  if (failing_) {
    painter.drawText(QRect(0, middle - 10, width(), 20), Qt::AlignCenter, shell::trKey("固件升级失败"));
    return;
  }
  const int progress = shownProgress();
  painter.drawText(QRect(0, middle - 30, width(), 20), Qt::AlignCenter, shell::trKey("固件升级中..."));
  const QRect bar((width() - kBarWidth) / 2, middle - kBarHeight / 2, kBarWidth, kBarHeight);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 255, 255, 77));
  painter.drawRoundedRect(bar, 3, 3);
  painter.setBrush(widgets::colourOf(widgets::currentTheme().primary));
  // Multiplies before dividing to keep whole-number precision: 45 % fills 160 * 45 / 100 = 72
  // pixels.
  painter.drawRoundedRect(QRect(bar.left(), bar.top(), bar.width() * progress / 100, bar.height()), 3, 3);
  painter.setPen(Qt::white);
  painter.drawText(QRect(0, middle + 8, width(), 20), Qt::AlignCenter, QStringLiteral("%1%").arg(progress));
}

}  // namespace pages::app_device_manage
