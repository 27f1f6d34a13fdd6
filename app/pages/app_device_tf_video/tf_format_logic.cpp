/*
 * Formats the selected camera's card and polls its status. Both polls share _timer, so starting
 * one ends the other. tfFormat sends the command while formatTick advances the progress and
 * watches tfCardStatus; finish then ends the formatting state after a short delay and shows the
 * outcome.
 */
#include "pages/app_device_tf_video/tf_format_logic.h"

#include "core/coro.h"
#include "core/service_locator.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/interface/i_small_providers.h"
#include "model/view_model/device_model.h"
#include "translations/tr.h"
#include "widgets/message_dialog/snack_messages.h"

namespace pages {
namespace tf_format {
namespace {

model::IDeviceSettingProvider* tfFormatSettings() { return core::tryFind<model::IDeviceSettingProvider>(); }

constexpr const char* kCard = shell::trNoop("TF卡");
constexpr const char* kFormatted = shell::trNoop("格式化成功");
constexpr const char* kFormatFailed = shell::trNoop("格式化失败");

}  // namespace
}  // namespace tf_format

using namespace tf_format;

void TfFormatLogic::askStatus(const std::shared_ptr<model::DeviceModel>& device) const {
  if (auto* provider = tfFormatSettings(); provider && device) core::launch(provider->tfStatus(device), "TF card status");
}

void TfFormatLogic::refreshGetTFStatus() {
  _timer.cancel();
  if (!host_.owner) return;
  _timer = core::Clock::instance().repeating(kStatusInterval, host_.owner, [this] {
    const std::shared_ptr<model::DeviceModel> device = host_.state.device();
    if (!device || tf_video::formatFinished(device->tfCardStatus.value())) {
      _timer.cancel();
      return;
    }
    askStatus(device);
  });
}

QCoro::Task<void> TfFormatLogic::tfFormat() {
  const std::shared_ptr<model::DeviceModel> device = host_.state.device();
  if (!device || !host_.owner) co_return;
  const QPointer<QObject> alive = host_.owner;
  formatted_ = device;
  outcome_.cancel();
  host_.state.isFormating.set(true);
  // "4" is the formatting status. It replaces the old value, because a left-over "1" would count
  // as finished on the first tick that looks at it.
  device->tfCardStatus.set(std::string("4"));
  host_.state.formatProgress.set(1);
  _countNumber = 0;
  _startGet = false;
  _timer.cancel();
  _timer = core::Clock::instance().repeating(kFormatTick, host_.owner, [this] { formatTick(); });
  bool ok = false;
  if (auto* provider = tfFormatSettings()) ok = co_await provider->tfFormat(device);
  // The owner may have gone during the wait, and this object's members must not be touched then.
  if (!alive) co_return;
  if (ok) {
    if (auto* files = core::tryFind<model::IRecordFileProvider>())
      core::launch(files->clearCache(device->id), "TF card cache clear");
  }
  // Until this is set the ticks only move the progress; the status counts only once the command
  // has returned.
  _startGet = true;
  // An inactive timer means the time limit or onClose already ended this format, so a late refusal
  // adds no second outcome.
  if (!ok && formatted_.lock() == device && _timer.isActive()) {
    // The card was not formatted: say so now, and show the card as it is.
    _timer.cancel();
    finish(false);
    askStatus(device);
  }
}

void TfFormatLogic::formatTick() {
  const std::shared_ptr<model::DeviceModel> device = formatted_.lock();
  const int progress = host_.state.formatProgress.value() + 1;
  host_.state.formatProgress.set(progress);
  // Progress starts at 1, so the 95th tick makes it 96 and ends the format as failed.
  if (progress > kProgressLimit) {
    host_.state.formatProgress.set(99);
    _timer.cancel();
    finish(false);
    return;
  }
  if (!_startGet || !device) return;
  ++_countNumber;
  const std::optional<std::string> status = device->tfCardStatus.value();
  if (tf_video::formatFinished(status)) {
    _timer.cancel();
    // A card that is gone after the format was not formatted.
    const bool success = status != std::optional<std::string>("0");
    if (success) host_.state.formatProgress.set(100);
    finish(success);
    return;
  }
  if (_countNumber % 3 == 0) askStatus(device);
}

void TfFormatLogic::finish(bool success) {
  outcome_.cancel();
  if (!host_.owner) return;
  // isFormating stays true during the delay, which leaves the last percentage visible for a
  // moment.
  outcome_ = core::Clock::instance().singleShot(kOutcomeDelay, host_.owner, [this, success] {
    host_.state.isFormating.set(false);
    const std::shared_ptr<model::DeviceModel> device = formatted_.lock();
    // A freshly formatted card is taken as empty: free space becomes the total without another
    // read.
    if (success && device) device->sdfree.set(device->sdtotal.value());
    const std::string language = tf_video::currentLanguage();
    widgets::showAppSnackBar(host_.view, tf_video::joinedText(kCard, success ? kFormatted : kFormatFailed, language),
                             kOutcomeShown);
  });
}

void TfFormatLogic::onClose() {
  _timer.cancel();
  outcome_.cancel();
}

}  // namespace pages
