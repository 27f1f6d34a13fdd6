/*
 * Carries a chosen distance to the device and settles the outcome. The constructor ties the slider
 * part to the controller's state, and onInit fills in the device that sliderChange works on. A
 * single sending loop runs at a time; calls made while it waits for an answer only leave their
 * value in next_.
 */
#include "pages/app_detection_distance/app_detection_distance_logic.h"

#include "core/navigator.h"
#include "core/service_locator.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/view_model/device_model.h"
#include "pages/app_detection_distance/app_detection_distance_args.h"
#include "translations/tr.h"
#include "widgets/message_dialog/snack_messages.h"

namespace pages {

QCoro::Task<void> DistanceSliderLogic::sliderChange(int distance) {
  const model::ModelPtr device = state_.deviceModel;
  if (!device) co_return;
  // Taken only when no loop runs, because during one detectionRange already holds an unconfirmed
  // choice.
  if (!sending_) state_.tempDetectionRange = device->detectionRange.value();
  device->detectionRange.set(distance);
  if (sending_) {
    next_ = distance;  // goes when the request out now has its answer
    co_return;
  }
  sending_ = true;
  const QPointer<QObject> alive = owner_;  // this part goes with its owner
  std::optional<int64_t> value = distance;
  while (value) {
    bool accepted = *value == state_.tempDetectionRange;  // the device holds it already
    if (!accepted) {
      auto* provider = core::tryFind<model::IDeviceSettingProvider>();
      if (provider) accepted = co_await provider->setDetectionRange(device, *value);
      // Members may be gone after the wait, so none is touched before this check.
      if (!alive) co_return;
    }
    if (accepted) state_.tempDetectionRange = *value;
    value = std::exchange(next_, std::nullopt);
    if (accepted) continue;
    widgets::showGetSnackBar(shell::trKey("设置失败"));
    // With 1 confirmed, 2 refused and 3 waiting, 3 is tried next and stays on show; 1 comes back
    // only if 3 is refused too.
    if (!value) device->detectionRange.set(state_.tempDetectionRange);
  }
  sending_ = false;
}

AppDetectionDistanceLogic::AppDetectionDistanceLogic(std::any argsData)
    : args_(std::move(argsData)), slider_(state(), this) {
  lazyPut<DistanceSliderLogic>(slider_);
}

void AppDetectionDistanceLogic::onInit() {
  // The initial route of a nested navigator carries none: the dialog's route does.
  const std::any* args = &args_;
  if (!args->has_value() && core::Navigator::root()) args = &core::Navigator::root()->arguments();
  // The pointer form of any_cast gives null for an empty or different content, and deviceModel
  // then stays as it was.
  if (const auto* given = std::any_cast<AppDetectionDistanceArgs>(args)) state().deviceModel = given->model;
  SuperPutController::onInit();
}

}  // namespace pages
