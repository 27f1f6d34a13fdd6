#include "pages/app_device_working_mode/mode_cards.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/coro.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_working_mode/app_device_working_mode_logic.h"
#include "pages/app_device_working_mode/mode_card.h"
#include "pages/app_device_working_mode/mode_plan_cell_logic.h"
#include "pages/chrome/theme_access.h"
#include "shell/translations/app_translation_service.h"
#include "shell/translations/tr.h"

namespace pages {
namespace mode_cards {
namespace {

using V2 = PowerModeV2Logic;
constexpr int64_t kDefaultLow = 20;
constexpr int64_t kDefaultLongThreshold = 85;
constexpr int64_t kV2DefaultInterval = 10;
const QColor kWarning{0xE5, 0x39, 0x35};

std::pair<int64_t, int64_t> sleepLevels(int64_t threshold) {
  const int64_t low = threshold == 0 ? kDefaultLow : threshold;
  return {low, low + 10};
}

QString filled(QString text, std::initializer_list<std::pair<const char*, int64_t>> values) {
  for (const auto& [name, value] : values) text.replace(QString::fromLatin1(name), QString::number(value));
  return text;
}

// A row inside a card that takes its own clicks.
class ClickRow final : public QWidget {
 public:
  explicit ClickRow(std::function<void()> onClick) : onClick_(std::move(onClick)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->pos()) && onClick_) onClick_();
  }

 private:
  std::function<void()> onClick_;
};

QWidget* intervalRow(int64_t shownSeconds, std::function<void()> onClick) {
  auto* row = new ClickRow(std::move(onClick));
  row->setObjectName(QStringLiteral("aovIntervalRow"));
  auto* column = new QVBoxLayout(row);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  column->addWidget(workingModeDivider());
  auto* line = new QHBoxLayout;
  auto* label = new QLabel(shell::trKey("时间间隔"));
  label->setStyleSheet(QStringLiteral("font-size: 13pt; border: none; background: transparent;"));
  line->addWidget(label, 1);
  auto* value = new QLabel(QString::number(shownSeconds) + QStringLiteral("s  ›"));
  value->setObjectName(QStringLiteral("aovIntervalValue"));
  value->setStyleSheet(QStringLiteral("font-size: 13pt; border: none; background: transparent;"));
  line->addWidget(value);
  column->addLayout(line);
  auto* hint = new QLabel(shell::trKey("时间越短，监控效果越好，但会影响续航时间"));
  hint->setWordWrap(true);
  hint->setStyleSheet(QStringLiteral("font-size: 11pt; color: #9E9E9E; border: none; background: transparent;"));
  column->addWidget(hint);
  return row;
}

template <typename Call>
std::function<void()> launching(AppDeviceWorkingModeLogic& logic, Call call, const char* what) {
  QPointer<AppDeviceWorkingModeLogic> guarded(&logic);
  return [guarded, call, what] {
    if (guarded) core::launch(call(*guarded), what);
  };
}

}  // namespace
}  // namespace mode_cards

using namespace mode_cards;

QString ecoText(const model::DeviceModel& device) {
  const auto [low, high] = sleepLevels(device.ecoToSleepBattery.value());
  return filled(shell::trKey("摄像机处于省电模式，可以通过运动侦测或者APP唤醒设备,电池电量低于@low%时，会使用睡眠模式工作，当充电高于@high%以上，恢复到省电模式工作"),
                {{"@low", low}, {"@high", high}});
}

QString aovV2Text(const model::DeviceModel& device) {
  const auto [low, high] = sleepLevels(device.aovToSleepBattery.value());
  return filled(shell::trKey("AOV模式（Always-On-Video），设备会按设置的时间间隔，主动进行检测和录像，执行AOV录像。电池电量低于@low%时会使用睡眠模式工作，充电到高于@high%以上恢复AOV录像模式"),
                {{"@low", low}, {"@high", high}});
}

bool constantPowerEnabled(const model::DeviceModel& device) {
  return device.isCharge.value().value_or(false) &&
         device.batteryRate.value().value_or(0) >= device.longModeThreshold.value().value_or(kDefaultLongThreshold);
}

bool sleepCardShown(const model::DeviceModel& device) {
  const auto mode = device.currWorkModeV2.value();
  return mode == V2::kSleep || (mode == V2::kConstantPower && constantPowerEnabled(device));
}

QWidget* buildEcoCard(AppDeviceWorkingModeLogic& logic, const std::shared_ptr<model::DeviceModel>& device) {
  auto* card = new ModeCard(QStringLiteral("SleepCell"), shell::trKey("省电模式"), device->currWorkModeV2.value() == V2::kEco,
                            launching(logic, [](auto& l) { return l.powerModeV2().controlECOModeV2(); }, "ECO mode"));
  card->addText(ecoText(*device));
  return card;
}

QWidget* buildAovCard(AppDeviceWorkingModeLogic& logic, const std::shared_ptr<model::DeviceModel>& device) {
  const bool selected = device->currWorkModeV2.value() == V2::kAov;
  auto* card = new ModeCard(QStringLiteral("AllDayCell"), shell::trKey("AOV模式"), selected,
                            launching(logic, [](auto& l) { return l.powerModeV2().controlAOVModeV2(); }, "AOV mode"));
  card->addText(aovV2Text(*device));
  if (selected) {
    const int64_t seconds = device->aovDuration.value() == 0 ? kV2DefaultInterval : device->aovDuration.value();
    card->addWidget(intervalRow(seconds, launching(logic, [](auto& l) { return l.powerModeV2().clickTimeSpace(); },
                                                   "AOV interval dialog")));
  }
  return card;
}

QWidget* buildConstantPowerCard(AppDeviceWorkingModeLogic& logic, const std::shared_ptr<model::DeviceModel>& device) {
  const bool enabled = constantPowerEnabled(*device);
  auto* card = new ModeCard(
      QStringLiteral("SleepSmartCell"), shell::trKey("常电模式"), device->currWorkModeV2.value() == V2::kConstantPower,
      launching(logic, [](auto& l) { return l.powerModeV2().controlContinuePowerModeV2(); }, "constant power"));
  const int64_t threshold = device->longModeThreshold.value().value_or(kDefaultLongThreshold);
  card->addText(filled(shell::trKey("电量高于@nameOne%且在充电中时，摄像机一直连续录像；电池电量低于@nameTwo%时，会自动切换睡眠模式"),
                       {{"@nameOne", threshold}, {"@nameTwo", device->longToSleepBattery.value()}}) +
                shell::trKey("（建议插电使用）"));
  auto* warning = card->addText(filled(shell::trKey("自动切换到睡眠模式时，需要再次充电至@nameOne%以上才可以手动切换到常电模式"),
                                       {{"@nameOne", threshold}}),
                                kWarning);
  warning->setObjectName(QStringLiteral("constantPowerWarning"));
  card->setCardEnabled(enabled);
  return card;
}

QWidget* buildSleepCard(AppDeviceWorkingModeLogic& logic, const std::shared_ptr<model::DeviceModel>& device) {
  if (!sleepCardShown(*device)) return nullptr;
  auto* card = new ModeCard(QStringLiteral("SleepModeV2Widget"), shell::trKey("睡眠模式"),
                            device->currWorkModeV2.value() == V2::kSleep,
                            launching(logic, [](auto& l) { return l.powerModeV2().controlSleepMode(); }, "sleep mode"));
  card->addText(shell::trKey("摄像机处于睡眠模式，仅支持APP唤醒预览和查看录像回放"));
  return card;
}

QWidget* buildPlanCard(AppDeviceWorkingModeLogic& logic, const std::shared_ptr<model::DeviceModel>& device) {
  const bool on = device->modeSwitchPlanEnable.value() == 1;
  auto* card = new ModeCard(QStringLiteral("ModePlanCell"), shell::trKey("工作模式计划"), on,
                            launching(logic, [](auto& l) { return l.modePlan().clickWorkPlan(); }, "work-mode plans"));
  if (on) {
    auto* gear = new QToolButton;
    gear->setObjectName(QStringLiteral("modePlanGear"));
    gear->setText(QStringLiteral("⚙"));
    gear->setAutoRaise(true);
    gear->setStyleSheet(QStringLiteral("QToolButton { font-size: 16pt; border: none; background: transparent; }"));
    gear->setCursor(Qt::PointingHandCursor);
    const auto open =
        launching(logic, [](auto& l) { return l.modePlan()._openWorkModePlanList(); }, "work-mode plan dialog");
    QObject::connect(gear, &QToolButton::clicked, gear, [open] { open(); });
    card->addTitleAction(gear);
  }
  card->addText(shell::trKey("自定义不同时间段的工作模式。"));
  if (on) {
    const std::string language = shell::AppTranslationService::currentLocale().value_or(shell::UiLocale{}).language;
    auto* outside = card->addText(
        shell::trKey("计划外的时间段执行@name。").replace(QStringLiteral("@name"), outPlanModeName(*device, language)));
    outside->setObjectName(QStringLiteral("outPlanModeText"));
  }
  return card;
}

QWidget* buildAdaptiveCard() {
  return new ModeCard(QStringLiteral("adaptiveModeCard"), shell::trKey("自适应模式"), true, {});
}

}  // namespace pages
