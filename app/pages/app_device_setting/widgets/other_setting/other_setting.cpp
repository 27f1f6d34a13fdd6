#include "pages/app_device_setting/widgets/other_setting/other_setting.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "core/coro.h"
#include "model/view_model/device_model.h"
#include "translations/tr.h"
#include "widgets/controls/custom_check_box.h"

namespace pages {
namespace {

constexpr int kGap = 55;

QWidget* gap() {
  auto* blank = new QWidget;
  blank->setFixedWidth(kGap);
  return blank;
}

QWidget* sliderBox(const char* key, QSlider* slider) {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(new QLabel(shell::trKey(key)));
  slider->setRange(0, 255);
  slider->setFixedWidth(210);
  row->addWidget(slider);
  row->addStretch(1);
  return box;
}

}  // namespace

OtherSetting::OtherSetting(OtherSettingLogic& logic, QWidget* parent)
    : SettingCellView(logic.state(), "OtherSetting", parent), logic_(logic) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(app_device_setting::cellTitle("其他设置"));
  auto* boxes = new QHBoxLayout;
  boxes->setSpacing(0);
  time_ = new widgets::CustomCheckBox(false, "时间显示",
                                      [this](bool on) { core::launch(logic_.setTime(on), "time display"); });
  time_->setObjectName(QStringLiteral("timeDisplayBox"));
  twelve_ = new widgets::CustomCheckBox(false, "12小时制",
                                        [this](bool on) { core::launch(logic_.onClickTimeMode(on), "12-hour clock"); });
  twelve_->setObjectName(QStringLiteral("twelveHourBox"));
  bootSound_ = new widgets::CustomCheckBox(false, "开机提示音",
                                           [this](bool on) { core::launch(logic_.setBootSound(on), "boot sound"); });
  bootSound_->setObjectName(QStringLiteral("bootSoundBox"));
  timeGap_ = gap();
  twelveGap_ = gap();
  boxes->addWidget(time_);
  boxes->addWidget(timeGap_);
  boxes->addWidget(twelve_);
  boxes->addWidget(twelveGap_);
  boxes->addWidget(bootSound_);
  boxes->addStretch(1);
  column->addLayout(boxes);
  sliders_ = new QWidget;
  auto* sliderRow = new QHBoxLayout(sliders_);
  sliderRow->setContentsMargins(0, 10, 0, 0);
  bright_ = new QSlider(Qt::Horizontal);
  bright_->setObjectName(QStringLiteral("brightSlider"));
  contrast_ = new QSlider(Qt::Horizontal);
  contrast_->setObjectName(QStringLiteral("contrastSlider"));
  brightBox_ = sliderBox("亮度", bright_);
  contrastBox_ = sliderBox("对比度", contrast_);
  sliderRow->addWidget(brightBox_);
  sliderRow->addWidget(contrastBox_);
  sliderRow->addStretch(1);
  column->addWidget(sliders_);

  const auto wire = [this](QSlider* slider, core::Rx<std::optional<double>> model::DeviceModel::*field,
                           QCoro::Task<void> (OtherSettingLogic::*send)(std::optional<double>)) {
    connect(slider, &QSlider::sliderPressed, this, [this, field] {
      auto device = state_.device();
      dragStart_ = device ? ((*device).*field).value() : std::nullopt;
    });
    connect(slider, &QSlider::sliderMoved, this, [this, field](int position) {
      if (auto device = state_.device()) ((*device).*field).set(position);
    });
    connect(slider, &QSlider::sliderReleased, this, [this, slider, field, send] {
      auto device = state_.device();
      if (!device) return;
      ((*device).*field).set(slider->value());
      core::launch((logic_.*send)(dragStart_), "picture setting");
    });
  };
  wire(bright_, &model::DeviceModel::bright, &OtherSettingLogic::setBright);
  wire(contrast_, &model::DeviceModel::contrast, &OtherSettingLogic::setContrast);
  state_.sys_brightness.listen(this, [this](const auto&) { refresh(); });
  state_.sys_contrast.listen(this, [this](const auto&) { refresh(); });
  follow();
}

void OtherSetting::watchDevice(model::DeviceModel& device, std::vector<core::Subscription>& into) {
  watch(device.timeOSD, into);
  watch(device.isBK, into);
  watch(device.isSupport12Mode, into);
  watch(device.osd12hourMode, into);
  watch(device.disable_audio, into);
  watch(device.bright, into);
  watch(device.contrast, into);
}

void OtherSetting::refresh() {
  auto device = state_.device();
  if (!device) return;
  const bool timeReported = device->timeOSD.value().has_value();
  time_->setVisible(timeReported && !device->isBK.value());
  time_->isChecked.set(device->timeOSD.value() == true);
  timeGap_->setVisible(timeReported);
  twelve_->setVisible(device->isSupport12Mode.value());
  twelveGap_->setVisible(device->isSupport12Mode.value());
  twelve_->isChecked.set(device->osd12hourMode.value() > 0);
  const int64_t audio = device->disable_audio.value().value_or(-1);
  bootSound_->setVisible(audio >= 0);
  bootSound_->isChecked.set(audio == 0);
  const bool showBright = device->bright.value().has_value() && state_.sys_brightness.value();
  const bool showContrast = device->contrast.value().has_value() && state_.sys_contrast.value();
  brightBox_->setVisible(showBright);
  contrastBox_->setVisible(showContrast);
  sliders_->setVisible(showBright || showContrast);
  if (!bright_->isSliderDown()) {
    const QSignalBlocker block(bright_);
    bright_->setValue(int(device->bright.value().value_or(0)));
  }
  if (!contrast_->isSliderDown()) {
    const QSignalBlocker block(contrast_);
    contrast_->setValue(int(device->contrast.value().value_or(0)));
  }
}

}  // namespace pages
