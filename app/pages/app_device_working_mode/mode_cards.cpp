/*
 * Builds the cards of the working-mode page from the current device values, one function for each
 * card, for both V2 and legacy devices. A card is a snapshot: its mark, texts and rows are worked
 * out once, so a changed value shows only after the card is built again. Clicks go through a
 * guarded callback that launches a coroutine of the matching logic object, and that object changes
 * the device. The cards are returned without a parent, so the caller must put them into a layout
 * or own them.
 */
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
#include "translations/app_translation_service.h"
#include "translations/tr.h"

namespace pages {
namespace mode_cards {
namespace {

using V2 = PowerModeV2Logic;
constexpr int64_t kDefaultLow = 20;
constexpr int64_t kDefaultLongThreshold = 85;
// The two default intervals stand in for a stored duration of 0, which is shown as 10 s on the V2
// card and 5 s on the legacy one.
constexpr int64_t kV2DefaultInterval = 10;
constexpr int64_t kLegacyDefaultInterval = 5;
const QColor kWarning{0xE5, 0x39, 0x35};

// Returns the level at which the camera falls asleep and the one at which it comes back, 10 points
// higher. A stored 0 means unset: 0 gives 20 and 30, 15 gives 15 and 25.
std::pair<int64_t, int64_t> sleepLevels(int64_t threshold) {
  const int64_t low = threshold == 0 ? kDefaultLow : threshold;
  return {low, low + 10};
}

// The pairs are applied one after another, each to every occurrence, so no placeholder may be the
// beginning of a later one. A translation has to keep the placeholders unchanged, or the number
// will not appear in it.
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
  // Accepting the press makes this row receive the release and keeps both events from the card
  // around it. Otherwise a tap on the interval would also choose the card's mode.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->pos()) && onClick_) onClick_();
  }

 private:
  std::function<void()> onClick_;
};

// The whole block, divider and hint included, is one click target that opens the interval dialog.
// The value is a plain label showing the seconds it was built with, for example "10s".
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

// Wraps a coroutine call as a click callback. `call` is copied into the callback, while `what` is
// kept as a bare pointer and so must outlive the card; the string literals passed here do.
template <typename Call>
std::function<void()> launching(AppDeviceWorkingModeLogic& logic, Call call, const char* what) {
  // The guard turns a click into nothing once the logic object has been destroyed, as a card may
  // outlive it.
  QPointer<AppDeviceWorkingModeLogic> guarded(&logic);
  return [guarded, call, what] {
    if (guarded) core::launch(call(*guarded), what);
  };
}

}  // namespace
}  // namespace mode_cards

using namespace mode_cards;

// With a stored level of 0 the text names 20% for falling asleep and 30% for returning to power
// saving.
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

// Needs both charging and enough battery. Missing values count against it: no charge state means
// not charging, no battery rate means 0. With the default threshold of 85, a charging device at 85
// qualifies and one at 84 does not.
bool constantPowerEnabled(const model::DeviceModel& device) {
  return device.isCharge.value().value_or(false) &&
         device.batteryRate.value().value_or(0) >= device.longModeThreshold.value().value_or(kDefaultLongThreshold);
}

// The sleep card appears while the device sleeps, or while it is in constant power and still meets
// the conditions for it. In ECO and AOV it stays hidden.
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
  // The interval can be changed only from the selected card. On an unselected one the row would
  // offer a setting for a mode that is not running.
  if (selected) {
    const int64_t seconds = device->aovDuration.value() == 0 ? kV2DefaultInterval : device->aovDuration.value();
    card->addWidget(intervalRow(seconds, launching(logic, [](auto& l) { return l.powerModeV2().clickTimeSpace(); },
                                                   "AOV interval dialog")));
  }
  return card;
}

// The threshold in the texts falls back to the same default as constantPowerEnabled, so the
// percentage shown is the one that decides whether the card can be chosen.
QWidget* buildConstantPowerCard(AppDeviceWorkingModeLogic& logic, const std::shared_ptr<model::DeviceModel>& device) {
  const bool enabled = constantPowerEnabled(*device);
  auto* card = new ModeCard(
      QStringLiteral("SleepSmartCell"), shell::trKey("常电模式"), device->currWorkModeV2.value() == V2::kConstantPower,
      launching(logic, [](auto& l) { return l.powerModeV2().controlContinuePowerModeV2(); }, "constant power"));
  const int64_t threshold = device->longModeThreshold.value().value_or(kDefaultLongThreshold);
  // Only the threshold has a fallback; the lower level is shown as stored.
  card->addText(filled(shell::trKey("电量高于@nameOne%且在充电中时，摄像机一直连续录像；电池电量低于@nameTwo%时，会自动切换睡眠模式"),
                       {{"@nameOne", threshold}, {"@nameTwo", device->longToSleepBattery.value()}}) +
                shell::trKey("（建议插电使用）"));
  auto* warning = card->addText(filled(shell::trKey("自动切换到睡眠模式时，需要再次充电至@nameOne%以上才可以手动切换到常电模式"),
                                       {{"@nameOne", threshold}}),
                                kWarning);
  warning->setObjectName(QStringLiteral("constantPowerWarning"));
  // Availability and selection are independent: a device in constant power that is no longer
  // charging keeps the selected border and mark, but the card is faded and ignores clicks.
  card->setCardEnabled(enabled);
  return card;
}

// Returns null when the card is not to be shown, so the caller must test the result before adding
// it to a layout.
QWidget* buildSleepCard(AppDeviceWorkingModeLogic& logic, const std::shared_ptr<model::DeviceModel>& device) {
  if (!sleepCardShown(*device)) return nullptr;
  auto* card = new ModeCard(QStringLiteral("SleepModeV2Widget"), shell::trKey("睡眠模式"),
                            device->currWorkModeV2.value() == V2::kSleep,
                            launching(logic, [](auto& l) { return l.powerModeV2().controlSleepMode(); }, "sleep mode"));
  card->addText(shell::trKey("摄像机处于睡眠模式，仅支持APP唤醒预览和查看录像回放"));
  return card;
}

// The card itself calls clickWorkPlan, whether plans are on or off. The gear and the line about
// the time outside the plans exist only while plan switching is on.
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
    // The button handles its own mouse events, so a click on the gear opens the plan list without
    // also triggering the card.
    const auto open =
        launching(logic, [](auto& l) { return l.modePlan()._openWorkModePlanList(); }, "work-mode plan dialog");
    // With the gear as context the connection ends when the gear is destroyed. The lambda holds
    // its own copy of the callback, since `open` ends with this block.
    QObject::connect(gear, &QToolButton::clicked, gear, [open] { open(); });
    card->addTitleAction(gear);
  }
  card->addText(shell::trKey("自定义不同时间段的工作模式。"));
  if (on) {
    const std::string language = shell::AppTranslationService::currentLocale().value_or(shell::UiLocale{}).language;
    // The mode name is inserted into an already translated sentence, so it is asked for in the
    // current language, or in the default locale's when none is set.
    auto* outside = card->addText(
        shell::trKey("计划外的时间段执行@name。").replace(QStringLiteral("@name"), outPlanModeName(*device, language)));
    outside->setObjectName(QStringLiteral("outPlanModeText"));
  }
  return card;
}

QString legacyAovText(const model::DeviceModel& device) {
  const std::optional<std::string> firmware = device.currentSystemVer.value();
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  // These devices get a text without battery levels; a device that reports no version gets the one
  // with levels.
  if (firmware && firmware->rfind("63.27.405", 0) == 0)
    return shell::trKey("AOV模式（Always-on Video),设备会按设置的时间间隔，主动进行唤醒录像。");
  // Here the stored value is the upper level and the lower one is derived, the reverse of
  // sleepLevels. 0 gives 40 and 30, 50 gives 50 and 40, and 5 gives 5 and 0, because the lower
  // level never goes below zero.
  const int64_t threshold = device.aovLpcThreshold.value();
  const int64_t high = threshold == 0 ? 40 : threshold;
  const int64_t low = threshold == 0 ? 30 : (threshold >= 10 ? threshold - 10 : 0);
  return filled(shell::trKey("AOV模式（Always-on Video),设备会按设置的时间间隔，主动进行唤醒录像。电池电量高于@high%时，执行AOV录像模式；电量降低于@low%时，自动进入省电模式(触发才录像)；再次充电到@high%以上后，恢复AOV录像模式。"),
                {{"@high", high}, {"@low", low}});
}

namespace mode_cards {
namespace {

std::string languageNow() {
  return shell::AppTranslationService::currentLocale().value_or(shell::UiLocale{}).language;
}

// A legacy cell is marked for its mode while neither smart sleep, AOV nor plan switching is on.
bool legacySelected(const model::DeviceModel& device, model::LowMode mode) {
  // Unreported AOV or plan values do not block the mark, since an empty optional also differs from
  // 1. While plan switching is on, no legacy mode card is marked and the plan card carries the
  // mark instead.
  return device.lowMode.value() == mode && !device.smartElectricitySleepSwitch.value() &&
         device.aovModeEnable.value() != 1 && device.modeSwitchPlanEnable.value() != 1;
}

}  // namespace
}  // namespace mode_cards

// A reported record status, true or false, changes both title and description. The card shares its
// object name with the V2 ECO card, so a lookup by name cannot tell which of the two was built.
QWidget* buildLegacySavingCard(AppDeviceWorkingModeLogic& logic, const std::shared_ptr<model::DeviceModel>& device) {
  const bool button = device->startOrStopRecordStatus.value().has_value();
  auto* card = new ModeCard(QStringLiteral("SleepCell"), button ? shell::trKey("超长待机模式") : shell::trKey("省电模式"),
                            legacySelected(*device, model::LowMode::low),
                            launching(logic, [](auto& l) { return l.legacyPower().controlSleepLowPowerLow(); },
                                      "power saving"));
  if (!button) card->addText(shell::trKey("摄像机平时处于省电模式，可以通过运动侦测或者App唤醒设备，电池电力消耗较少。"));
  else if (languageNow() == "zh") card->addText(shell::trKey("摄像机工作在省电模式，APP随时可以唤醒设备查看现场，电池电力消耗极少。"));
  else card->addText(shell::trKey("摄像机默认开启录像，通过按录像按键设备进入休眠，APP可以远程唤醒设备查看现场，电池电力消耗极少。"));
  return card;
}

// The same click handler stands behind three titles, chosen by record status first and language
// second. The description follows its own order: record status, then the two battery levels, then
// language, so configured levels replace the fixed 40% and 30% texts in every language.
QWidget* buildLegacySmartCard(AppDeviceWorkingModeLogic& logic, const std::shared_ptr<model::DeviceModel>& device) {
  const bool button = device->startOrStopRecordStatus.value().has_value();
  const bool chinese = languageNow() == "zh";
  const QString title = button ? shell::trKey("持续工作模式") : (chinese ? shell::trKey("常电模式") : shell::trKey("智能睡眠模式"));
  // Marked by the switch rather than by lowMode, as the switch is what takes the mark from the
  // other legacy cells.
  const bool selected = device->smartElectricitySleepSwitch.value() && device->aovModeEnable.value() != 1 &&
                        device->modeSwitchPlanEnable.value() != 1;
  auto* card = new ModeCard(QStringLiteral("SleepSmartCell"), title, selected,
                            launching(logic, [](auto& l) { return l.legacyPower().clickSleepSmartPower(); }, "smart sleep"));
  if (button) {
    card->addText(shell::trKey("摄像机默认开启录像，通过按录像按键暂停录像，APP可以随时查看现场，该模式耗电较快。电量降低至10%以下设备关机。"));
  } else if (device->smartToAovBattery.value() != 0 && device->smartToSleepBattery.value() != 0) {
    // Both levels must be set, as they bound three ranges: with 60 and 20 the text promises
    // continuous recording above 60%, AOV between 60% and 20%, and power saving below 20%.
    card->addText(filled(shell::trKey("电池电量高于@nameOne%时，进入常电模式，一直持续录像；电量处于@nameOne%-@nameTwo%之间时，执行AOV录像模式；电量低于@nameTwo%时，自动进入省电模式。设备充电后，电量若回升至相应区间，便会执行与之对应的录像模式。"),
                         {{"@nameOne", device->smartToAovBattery.value()}, {"@nameTwo", device->smartToSleepBattery.value()}}));
    card->addText(shell::trKey("常电模式下未开通全天云存储，AOV录像模式只在本地回放生效。"), kWarning);
  } else if (chinese) {
    card->addText(shell::trKey("电池电量高于40%时，一直连续录像；电量降低于30%时，自动进入省电模式(触发才录像)；再次充电到40%以上后，恢复连续录像。"));
    card->addText(shell::trKey("该模式耗电较快，建议外接电源使用。"), kWarning);
  } else {
    card->addText(shell::trKey("电量到达40%以上时不睡眠，持续录像，电量降低到30%以下时自动进入低功耗睡眠模式，只有侦测到人时才会工作。 App可以随时查看现场。"));
    card->addText(shell::trKey("如果配置了大功率太阳能板和大容量电池，可以开启这个模式。"), kWarning);
  }
  return card;
}

// Can bear the same title as the smart card of a device with a record status, but it selects the
// mode `none` and has its own handler.
QWidget* buildContinuousCard(AppDeviceWorkingModeLogic& logic, const std::shared_ptr<model::DeviceModel>& device) {
  auto* card = new ModeCard(QStringLiteral("SleepContinuCell"), shell::trKey("持续工作模式"),
                            legacySelected(*device, model::LowMode::none),
                            launching(logic, [](auto& l) { return l.legacyPower().controlSleepLowPowerNone(); },
                                      "continuous"));
  card->addText(shell::trKey("设备不睡眠，一直工作，电池很快就会消耗完。"));
  card->addText(shell::trKey("外接电源或者临时需要长时间录像，可以使用这个模式。"));
  return card;
}

QWidget* buildDeepCard(AppDeviceWorkingModeLogic& logic, const std::shared_ptr<model::DeviceModel>& device) {
  auto* card = new ModeCard(QStringLiteral("SleepDeepCell"), shell::trKey("超级省电模式"),
                            legacySelected(*device, model::LowMode::veryLow),
                            launching(logic, [](auto& l) { return l.legacyPower().controlSleepLowPowerVeryLow(); },
                                      "super power saving"));
  // The translated parts are escaped because the label is read as HTML: a "<" or "&" in a
  // translation would otherwise be taken as markup. The four values are filled in by one arg call,
  // so a percent sign followed by a digit in a translation is not taken for a placeholder.
  auto* text = card->addText(QStringLiteral("%1<span style=\"color:%2\">%3</span>%4")
                                 .arg(shell::trKey("摄像机处于超级省电模式，只有运动侦测才会唤醒设备，").toHtmlEscaped(),
                                      kWarning.name(), shell::trKey("App无法唤醒设备。").toHtmlEscaped(),
                                      shell::trKey("此模式电池电力消耗最少。").toHtmlEscaped()));
  // Set explicitly so that the span is always rendered and does not depend on Qt's guess at the
  // text format.
  text->setTextFormat(Qt::RichText);
  return card;
}

QWidget* buildLegacyAovCard(AppDeviceWorkingModeLogic& logic, const std::shared_ptr<model::DeviceModel>& device) {
  // Plan switching takes precedence: with both at 1 this card is unmarked and loses its interval
  // row.
  const bool selected = device->aovModeEnable.value() == 1 && device->modeSwitchPlanEnable.value() != 1;
  auto* card = new ModeCard(QStringLiteral("AllDayCell"), shell::trKey("AOV模式"), selected,
                            launching(logic, [](auto& l) { return l.legacyPower().controlAllDay(); }, "legacy AOV"));
  card->addText(legacyAovText(*device));
  if (selected) {
    const int64_t seconds = device->aovDuration.value() == 0 ? kLegacyDefaultInterval : device->aovDuration.value();
    // The legacy card opens the same interval dialog as the V2 card; only the value shown for a
    // stored 0 differs.
    card->addWidget(intervalRow(seconds, launching(logic, [](auto& l) { return l.powerModeV2().clickTimeSpace(); },
                                                   "AOV interval dialog")));
  }
  return card;
}

// Purely a display: it is always marked as selected, and the empty callback leaves it without a
// pointing cursor or any reaction to clicks.
QWidget* buildAdaptiveCard() {
  return new ModeCard(QStringLiteral("adaptiveModeCard"), shell::trKey("自适应模式"), true, {});
}

}  // namespace pages
