#include "pages/app_device_tf_video/record_options_logic.h"

#include <QStringList>

#include "core/service_locator.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/view_model/device_model.h"
#include "widgets/message_dialog/choice_sheet.h"

namespace pages {
namespace record_options {
namespace {

model::IDeviceSettingProvider* recordOptionSettings() { return core::tryFind<model::IDeviceSettingProvider>(); }

}  // namespace
}  // namespace record_options

using namespace record_options;

QString RecordResolutionLogic::getRecordResolutionName(int64_t value) {
  return tf_video::resolutionName(value, tf_video::currentLanguage());
}

QCoro::Task<bool> RecordResolutionLogic::getTFRecordResolution(std::shared_ptr<model::DeviceModel> device) {
  auto* provider = recordOptionSettings();
  if (!provider || !device) co_return false;
  co_return co_await provider->getTFRecordResolution(device);
}

QCoro::Task<void> RecordResolutionLogic::clickRecordResolution(QWidget* context) {
  const std::shared_ptr<model::DeviceModel> device = host_.state.device();
  if (!device || !device->pixel.value() || !device->recordResolution.value()) co_return;
  const QPointer<QObject> alive = host_.owner;
  const std::array<int64_t, 3> order = tf_video::resolutionOrder(tf_video::currentLanguage());
  QStringList names;
  // The shared sheet has no colours of its own: the current entry carries a check mark.
  for (int64_t value : order) {
    QString name = getRecordResolutionName(value);
    if (value == device->recordResolution.value()) name += QStringLiteral("  \u2713");
    names << name;
  }
  const std::optional<QString> chosen = co_await widgets::showSheetMotionAlarmTypeDialog(context, names);
  if (!alive || !chosen) co_return;
  const qsizetype index = names.indexOf(*chosen);
  if (index < 0) co_return;
  const int64_t value = order[static_cast<size_t>(index)];
  device->recordResolution.set(value);
  if (auto* provider = recordOptionSettings()) (void)co_await provider->setTFRecordResolution(device, value);
}

QCoro::Task<void> RecordingModeLogic::setSmartVideoRecordingModeSwich(bool on) {
  const std::shared_ptr<model::DeviceModel> device = host_.state.device();
  if (!device) co_return;
  const QPointer<QObject> alive = host_.owner;
  const int64_t before = device->smartVideoRecordingMode.value();
  const int64_t mode = on ? 1 : 0;
  device->smartVideoRecordingMode.set(mode);
  setSmartVideoRecordingModeLoading.set(true);
  bool ok = false;
  if (auto* provider = recordOptionSettings()) ok = co_await provider->recordSmartMode(device, mode);
  if (!alive) co_return;
  setSmartVideoRecordingModeLoading.set(false);
  if (!ok) device->smartVideoRecordingMode.set(before);
}

QCoro::Task<void> RecordSoundLogic::setRecordSound() {
  const std::shared_ptr<model::DeviceModel> device = host_.state.device();
  auto* provider = recordOptionSettings();
  if (!device || !provider) co_return;
  (void)co_await provider->recordSound(device);
}

}  // namespace pages
