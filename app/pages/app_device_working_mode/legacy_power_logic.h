// The legacy low-power cells' part of the working-mode controller (cameras without V2
// work modes): power saving, continuous, super power saving, smart sleep and the
// legacy AOV card. A choice leaves AOV and the work-mode plans first, writes the mode
// into the model, and waits for the device's answer to its main command; a refusal
// puts back what the choice wrote and says "设置失败", and the follow-up sends (the
// smart-sleep switch-off, the alarm level, the push flag) are not made.
#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "model/view_model/device_enums.h"

namespace model {
class DeviceModel;
}

namespace pages {

class AppDeviceWorkingModeState;

class LegacyPowerLogic {
 public:
  static constexpr const char* kTypeName = "LegacyPowerLogic";

  // A confirmation with a title and a message (true for "确定"); replaceable.
  using Question = std::function<QCoro::Task<std::optional<bool>>(QString title, QString message)>;
  // The full-colour night-vision notice before AOV (true to go on); replaceable.
  using Notice = std::function<QCoro::Task<std::optional<bool>>()>;
  // The current language code ("zh", "en", ...).
  using Language = std::function<std::string()>;

  explicit LegacyPowerLogic(AppDeviceWorkingModeState& state);

  QCoro::Task<void> controlSleepLowPowerLow();
  QCoro::Task<void> controlSleepLowPowerNone();
  QCoro::Task<void> controlSleepLowPowerVeryLow();
  QCoro::Task<void> clickSleepSmartPower();
  // The legacy AOV card.
  QCoro::Task<void> controlAllDay();

  void setQuestion(Question question) { question_ = std::move(question); }
  void setNotice(Notice notice) { notice_ = std::move(notice); }
  void setLanguage(Language language) { language_ = std::move(language); }

 private:
  // Leaves AOV and work-mode plan switching (the plans are sent again with switching off).
  static void leaveAovAndPlans(const std::shared_ptr<model::DeviceModel>& device);
  // What a choice wrote, to put back on a refusal.
  struct Written;
  static Written remember(const model::DeviceModel& device);
  static void restore(model::DeviceModel& device, const Written& written);
  static QCoro::Task<bool> sendLowPower(std::shared_ptr<model::DeviceModel> device, int64_t aov);
  // Static, as is everything a choice calls after its first wait: the page may have closed by
  // the time the device answers.
  static QCoro::Task<bool> sendModeOrRestore(std::shared_ptr<model::DeviceModel> device, Written before,
                                             model::LowMode mode, int64_t aov);
  static QCoro::Task<bool> smartSleepOff(std::shared_ptr<model::DeviceModel> device);
  QCoro::Task<bool> confirmed(QString title, QString message);

  AppDeviceWorkingModeState& state_;
  Question question_;
  Notice notice_;
  Language language_;
};

}  // namespace pages
