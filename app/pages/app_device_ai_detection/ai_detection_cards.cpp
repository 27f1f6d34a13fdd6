/*
 * Builds the setting cards for one AI detection entry, each a new widget filled from the rule or
 * device values held at that moment. The handlers do not write those values themselves: they
 * launch coroutines of the logic's sensitivity, switches and options parts or of the V2 alarm
 * functions. The cards do not listen for changes, so they have to be built again to show new
 * values. Handlers keep references to the logic, its parts or its state, which therefore must
 * outlive the widgets. Some builders return null when there is nothing to show, and their caller
 * has to allow for that.
 */
#include "pages/app_device_ai_detection/ai_detection_cards.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "core/coro.h"
#include "model/view_model/ai_detect_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_ai_detection/ai_detection_rows.h"
#include "pages/app_device_ai_detection/ai_detection_views.h"
#include "pages/app_device_ai_detection/alarm_linkage/v2_alarm_outputs.h"
#include "pages/app_device_ai_detection/app_device_ai_detection_logic.h"
#include "pages/app_device_ai_detection/area_editor/v2_area_editor_dialog.h"
#include "pages/app_device_ai_detection/broadcast/broadcast_voice_dialog.h"
#include "pages/app_device_ai_detection/broadcast/broadcast_voices.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"

namespace pages::ai_detection_cards {
namespace ai_detection_cards_detail {
namespace {

using model::AiType;
using Kind = DesktopAiDetectionKind;
using namespace ai_detection_rows;
using ai_detection_views::_buildSettingCard;

// Only marked for translation here; trKey translates it when a row is built, so the text follows
// the language in use then.
constexpr const char* kSeconds = shell::trNoop("秒");

QWidget* divider() {
  auto* line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background: %1; border: none;")
                          .arg(ai_detection_views::dividerColour()));
  return line;
}

// Rows one under another with a divider between each two.
QWidget* rowsWithDividers(const std::vector<QWidget*>& rows) {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  for (size_t i = 0; i < rows.size(); ++i) {
    // The divider goes before each row except the first, so three rows get two dividers and a
    // single row gets none. The layout makes the box the parent of all of them.
    if (i > 0) column->addWidget(divider());
    column->addWidget(rows[i]);
  }
  return box;
}

// Returns the widget it was given, so that a name can be set inside a nested builder call.
QWidget* named(QWidget* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// Gives the rule in its concrete type, or null when there is no device, no rule, or a rule of
// another type. The cards then fall back to defaults, so each use has to check for null.
template <typename Rule>
std::shared_ptr<Rule> ruleOf(AppDeviceAiDetectionLogic& logic, AiType type) {
  const auto device = logic.currentDevice();
  return device ? std::dynamic_pointer_cast<Rule>(logic._legacyModelForType(device, type)) : nullptr;
}

// Only the human and area kinds have alarm outputs here; for the others the empty result leaves
// out the alarm linkage card.
std::optional<v2_alarm::Kind> alarmKindOf(Kind kind) {
  if (kind == Kind::v2Human) return v2_alarm::Kind::human;
  if (kind == Kind::v2Area) return v2_alarm::Kind::area;
  return std::nullopt;
}

// Shared by the person stay and illegal parking cards; the title serves both the card and its row.
QWidget* stayTimeCard(const QString& title, int seconds, std::function<void(int)> change) {
  return named(_buildSettingCard(title, _buildStepperRow(title, seconds, shell::trKey(kSeconds), std::move(change))),
               "aiStayTimeCard");
}

// A row that calls `tap` on a press anywhere in it.
class TappableRow final : public QWidget {
 public:
  explicit TappableRow(std::function<void()> tap) : tap_(std::move(tap)) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The position is checked on release, so a press that is dragged out of the row before letting
    // go does nothing. Other mouse buttons and an empty tap_ are ignored.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && tap_) tap_();
    QWidget::mouseReleaseEvent(event);
  }

 private:
  std::function<void()> tap_;
};

}  // namespace
}  // namespace ai_detection_cards_detail

using namespace ai_detection_cards_detail;

QWidget* _buildInfoCard(const QString& title, const QString& body) {
  auto* text = new QLabel(body);
  // Without wrapping, a long text would force the card to the width of one line.
  text->setWordWrap(true);
  text->setStyleSheet(QStringLiteral("color: #757575;"));
  return named(_buildSettingCard(title, text), "aiInfoCard");
}

// Keeps drafts apart from saves. A drag from 0 to 2 updates the draft and the texts at each step
// and saves 2 once, on release. A key press from 1 to 2 has no release, so valueChanged both
// drafts and saves it.
QWidget* _buildSensitivityCard(AppDeviceAiDetectionLogic& logic, const DesktopAiDetectionItem& item) {
  AiDetectionSensitivity& sensitivity = logic.sensitivity();
  const int level = sensitivity.shownSensitivity(item);
  const bool saving = logic.isDetectionSaving(item);
  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 4, 0, 0);
  line->addWidget(new QLabel(v2_alarm::sensitivityText(0)));
  auto* slider = new QSlider(Qt::Horizontal);
  slider->setObjectName(QStringLiteral("aiSensitivitySlider"));
  // The three levels 0 to 2 are also the arguments of sensitivityText, whose texts for 0 and 2
  // label the two ends.
  slider->setRange(0, 2);
  slider->setPageStep(1);
  slider->setTickPosition(QSlider::TicksBelow);
  slider->setTickInterval(1);
  // Set before the handlers are connected; otherwise showing the current level would count as a
  // change and save it.
  slider->setValue(level);
  slider->setToolTip(v2_alarm::sensitivityText(level));
  line->addWidget(slider, 1);
  line->addWidget(new QLabel(v2_alarm::sensitivityText(2)));
  auto* shown = new QLabel(v2_alarm::sensitivityText(level));
  shown->setObjectName(QStringLiteral("aiSensitivityValue"));
  shown->setMinimumWidth(28);
  shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  shown->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(widgets::colourOf(widgets::currentTheme().primary).name()));
  line->addWidget(shown);
  // While the item is being written the slider takes no input.
  slider->setEnabled(!saving);
  // A card built during a save gets no handlers at all, so it becomes usable only when it is built
  // again after the save.
  if (!saving) {
    // The item is copied into the handler, because the reference passed to the builder may no
    // longer be valid when the slider moves.
    QObject::connect(slider, &QSlider::valueChanged, slider, [&sensitivity, item, shown, slider](int value) {
      // The draft comes first, so that it already holds the new level when the save below starts.
      sensitivity.updateDetectionSensitivityDraft(item, value);
      shown->setText(v2_alarm::sensitivityText(value));
      slider->setToolTip(v2_alarm::sensitivityText(value));
      // A click on the groove or a key moves without a release: save those at once.
      if (!slider->isSliderDown()) core::launch(sensitivity.setDetectionSensitivity(item, value), "AI sensitivity");
    });
    // With tracking left on, the slider's value is already the last dragged one at this point, so
    // it can be read directly.
    QObject::connect(slider, &QSlider::sliderReleased, slider, [&sensitivity, item, slider] {
      core::launch(sensitivity.setDetectionSensitivity(item, slider->value()), "AI sensitivity");
    });
  }
  return named(_buildSettingCard(shell::trKey("灵敏度"), row), "aiSensitivityCard");
}

// Joins two settings of one rule, each with its own write. Without a rule the card still appears,
// showing 1 person and 100 seconds.
QWidget* _buildOffPostCard(AppDeviceAiDetectionLogic& logic) {
  const auto rule = ruleOf<model::OffPostMonitorModel>(logic, AiType::offPostMonitor);
  AiDetectionOptions& options = logic.options();
  QWidget* persons = _buildSegmentedRow(
      shell::trKey("最少在岗人数"), {1, 2, 3}, rule ? static_cast<int>(rule->sumperson.value()) : 1,
      [](int value) { return QString::number(value); },
      [&options](int value) { core::launch(options.setOffPostPersonCount(value), "AI off-post persons"); });
  QWidget* leave = _buildStepperRow(shell::trKey("离岗时间"), rule ? static_cast<int>(rule->leavetime.value()) : 100,
                                    shell::trKey(kSeconds), [&options](int seconds) {
                                      core::launch(options.setOffPostLeaveTime(seconds), "AI off-post leave time");
                                    });
  return named(_buildSettingCard(shell::trKey("离岗监测"), rowsWithDividers({persons, leave})), "aiOffPostCard");
}

// Shows three event switches and, while the third is on, the stay time. With no rule all three
// switches are off and the stay time is left out.
QWidget* _buildPackageCard(AppDeviceAiDetectionLogic& logic) {
  const auto rule = ruleOf<model::PackageDetectModel>(logic, AiType::packageDetect);
  AiDetectionOptions& options = logic.options();
  struct Event {
    const char* title;
    const char* description;
    // Pointer to the flag inside the rule, which lets one loop read three different members.
    core::Rx<int64_t> model::PackageDetectModel::*member;
  };
  // The position in this table is the number passed to setPackageSubEnabled and the suffix of the
  // row's object name, so reordering the entries would make a switch write another event's flag.
  static constexpr std::array<Event, 3> kEvents{{
      {shell::trNoop("有包裹出现"), shell::trNoop("包裹出现异常情况时，系统会发出告警推送"), &model::PackageDetectModel::appearEnable},
      {shell::trNoop("有包裹消失"), shell::trNoop("当侦测区域内发现有包裹消失时，手机推送消息提醒摄像机语音播报提醒。"),
       &model::PackageDetectModel::disappearEnable},
      {shell::trNoop("有包裹滞留"), shell::trNoop("超过设置的时间仍滞留在侦测区域内，则启动报警"), &model::PackageDetectModel::stayEnable},
  }};
  std::vector<QWidget*> rows;
  for (int which = 0; which < 3; ++which) {
    const Event& event = kEvents[static_cast<size_t>(which)];
    rows.push_back(_buildSwitchRow(shell::trKey(event.title), shell::trKey(event.description),
                                   rule && ((*rule).*event.member).value() == 1, [&options, which](bool on) {
                                     core::launch(options.setPackageSubEnabled(which, on), "AI package event");
                                   }));
    rows.back()->setObjectName(QStringLiteral("aiPackageEvent_%1").arg(which));
  }
  // The time matters only to the third event, so its row follows stayEnable as held when the card
  // is built; turning the switch shows or hides it only at the next build.
  if (rule && rule->stayEnable.value() == 1)
    rows.push_back(named(_buildStepperRow(shell::trKey("包裹滞留时间"), static_cast<int>(rule->stayTime.value()),
                                          shell::trKey(kSeconds),
                                          [&options](int seconds) {
                                            core::launch(options.setPackageStayTime(seconds), "AI package stay time");
                                          }),
                         "aiPackageStayTime"));
  return named(_buildSettingCard(shell::trKey("包裹识别"), rowsWithDividers(rows)), "aiPackageCard");
}

// The two halves go through the switches part and the place through the options part, although all
// three come from one rule. Without a rule both halves are off and the place is 0.
QWidget* _buildFireSmokeCard(AppDeviceAiDetectionLogic& logic) {
  const auto rule = ruleOf<model::FireSmokeDetectModel>(logic, AiType::fireSmokeDetect);
  AiDetectionSwitches& switches = logic.switches();
  AiDetectionOptions& options = logic.options();
  // The first argument of setFireSubEnabled picks the half: 0 is fire, 1 is smoke.
  QWidget* fire = _buildSwitchRow(shell::trKey("火灾监测"), shell::trKey("火灾监测"), rule && rule->fireEnable.value() == 1,
                                  [&switches](bool on) { core::launch(switches.setFireSubEnabled(0, on), "AI fire half"); });
  fire->setObjectName(QStringLiteral("aiFireRow"));
  QWidget* smoke = _buildSwitchRow(shell::trKey("烟雾监测"), shell::trKey("可在有效区域内对烟雾进行侦测"),
                                   rule && rule->smokeEnable.value() == 1,
                                   [&switches](bool on) { core::launch(switches.setFireSubEnabled(1, on), "AI smoke half"); });
  smoke->setObjectName(QStringLiteral("aiSmokeRow"));
  QWidget* place = _buildSegmentedRow(
      shell::trKey("使用场景"), {0, 1}, rule ? static_cast<int>(rule->firePlace.value()) : 0,
      [](int value) { return shell::trKey(value == 1 ? "室外" : "室内"); },
      [&options](int value) { core::launch(options.setFirePlace(value), "AI fire place"); });
  return named(_buildSettingCard(shell::trKey("火灾监测"), rowsWithDividers({fire, smoke, place})), "aiFireSmokeCard");
}

QWidget* _buildElectricBicycleCard(AppDeviceAiDetectionLogic& logic) {
  const auto rule = ruleOf<model::ElectricBicycleDetectModel>(logic, AiType::electricBicycleDetect);
  // Unlike the other rule cards this one has no default: without a rule or a reported vehicle type
  // it returns null and no card is shown.
  if (!rule || !rule->vehicleType.value()) return nullptr;
  AiDetectionOptions& options = logic.options();
  // In the order of the values 0, 1 and 2 offered below, since the value is the index into this
  // table.
  static constexpr std::array<const char*, 3> kTypes{shell::trNoop("工程车辆"), shell::trNoop("三轮车"), shell::trNoop("电单车检测")};
  QWidget* row = _buildSegmentedRow(
      shell::trKey("车辆类型"), {0, 1, 2}, static_cast<int>(*rule->vehicleType.value()),
      [](int value) { return shell::trKey(kTypes[static_cast<size_t>(std::clamp(value, 0, 2))]); },
      [&options](int value) { core::launch(options.setElectricVehicleType(value), "AI e-bike type"); });
  return named(_buildSettingCard(shell::trKey("车辆类型"), row), "aiElectricBicycleCard");
}

// Works on a value of the device itself, not on a legacy rule, which is why it is not reached
// through _buildTypeSpecificCard.
QWidget* _buildSmokeSensorDetail(AppDeviceAiDetectionLogic& logic) {
  const auto device = logic.currentDevice();
  // Codes 0 and 2 show the switch as on. The 3 used when there is no device shows it as off, as
  // does any other code.
  const int64_t code = device ? device->fireSmokeType.value() : 3;
  AiDetectionSwitches& switches = logic.switches();
  QWidget* row = _buildSwitchRow(shell::trKey("烟雾监测"), shell::trKey("可在有效区域内对烟雾进行侦测"), code == 0 || code == 2,
                                 [&switches](bool on) { core::launch(switches.setSmokeSensorEnabled(on), "AI smoke sensor"); });
  return named(_buildSettingCard(shell::trKey("烟雾监测"), row), "aiSmokeSensorCard");
}

// Picks the extra card of a legacy type. Types without settings of their own give null, and so can
// the e-bike card, so null is a normal result here.
QWidget* _buildTypeSpecificCard(AppDeviceAiDetectionLogic& logic, AiType type) {
  AiDetectionOptions& options = logic.options();
  switch (type) {
    case AiType::personStay: {
      const auto rule = ruleOf<model::PersonStayModel>(logic, type);
      // 30 seconds is only what the stepper shows while no rule is held; nothing is written until
      // the user changes it.
      return stayTimeCard(shell::trKey("停留时间"), rule ? static_cast<int>(rule->staytime.value()) : 30,
                          [&options](int s) { core::launch(options.setPersonStayTime(s), "AI person stay time"); });
    }
    case AiType::illegalParking: {
      const auto rule = ruleOf<model::IllegalParkingModel>(logic, type);
      return stayTimeCard(shell::trKey("停留时间"), rule ? static_cast<int>(rule->staytime.value()) : 30,
                          [&options](int s) { core::launch(options.setIllegalParkingStayTime(s), "AI parking stay time"); });
    }
    case AiType::offPostMonitor: return _buildOffPostCard(logic);
    case AiType::packageDetect: return _buildPackageCard(logic);
    case AiType::fireSmokeDetect: return _buildFireSmokeCard(logic);
    case AiType::electricBicycleDetect: return _buildElectricBicycleCard(logic);
    default: return nullptr;
  }
}

void _showV2AreaEditorDialog(AppDeviceAiDetectionLogic& logic, const DesktopAiDetectionItem& item) {
  const auto device = logic.currentDevice();
  // Checked again here although the button belongs to a card, because the device is looked up at
  // the moment of the click and may be missing by then.
  if (!device || (item.kind != Kind::v2Area && item.kind != Kind::v2Package)) return;
  // The earlier check leaves two kinds, so whatever is not a package is an area.
  const v2_area::Rule rule = item.kind == Kind::v2Package ? v2_area::Rule::package : v2_area::Rule::area;
  // The editor is given the same detailSaving flag as the broadcast dialog and the alarm rows, so
  // all of them share one saving state.
  auto editing = openV2AreaEditor(device, rule, logic.state().detailSaving);
  core::launch(std::move(editing), "V2 area editor");
}

QWidget* _buildV2AreaSummaryCard(AppDeviceAiDetectionLogic& logic, const DesktopAiDetectionItem& item) {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 4, 0, 0);
  auto* line = new QHBoxLayout;
  line->addWidget(new QLabel(QStringLiteral("\u25A2")));
  // Counted when the card is built; areas drawn later show up here only after another build.
  auto* count = new QLabel(shell::trKey("当前区域数量") + QStringLiteral(": ") + QString::number(logic.options().v2AreaCount(item)));
  count->setObjectName(QStringLiteral("aiV2AreaCount"));
  line->addWidget(count, 1);
  auto* draw = new QPushButton(QStringLiteral("\u270E ") + shell::trKey("绘制侦测区域"));
  draw->setObjectName(QStringLiteral("aiDrawV2Area"));
  const QString accent = widgets::colourOf(widgets::currentTheme().primary).name();
  draw->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %1; border-radius: 6px; padding: 4px 12px; }").arg(accent));
  // The item is copied because the click comes long after this function has returned; the logic is
  // held by reference.
  QObject::connect(draw, &QPushButton::clicked, draw, [&logic, item] { _showV2AreaEditorDialog(logic, item); });
  line->addWidget(draw);
  column->addLayout(line);
  auto* hint = new QLabel(shell::trKey("支持手动绘制检测区域，默认全屏"));
  hint->setWordWrap(true);
  hint->setStyleSheet(QStringLiteral("color: #9E9E9E; font-size: 10pt;"));
  column->addWidget(hint);
  return named(_buildSettingCard(shell::trKey("检测区域"), box), "aiV2AreaSummaryCard");
}

void _showBroadcastContentDialog(AppDeviceAiDetectionLogic& logic, const DesktopAiDetectionItem& item) {
  const auto device = logic.currentDevice();
  // The voice slot depends on the kind alone. A kind without a slot, or a missing device, makes
  // the tap do nothing.
  const std::optional<model::VoiceType> slot = AppDeviceAiDetectionLogic::broadcastSlotOf(item.kind);
  if (!device || !slot) return;
  AppDeviceAiDetectionState& state = logic.state();
  // Gets the map of names that _buildBroadcastContentRow reads, under the same item id, so both
  // work on the same entries.
  auto choosing = openBroadcastVoiceDialog(device, item.id, *slot, state.v2BroadcastContentNames, state.detailSaving);
  core::launch(std::move(choosing), "broadcast voice dialog");
}

QWidget* _buildBroadcastContentRow(AppDeviceAiDetectionLogic& logic, const DesktopAiDetectionItem& item) {
  // The whole row reacts to the click, including the name and the arrow, since plain labels pass
  // mouse events on to their parent.
  auto* row = new TappableRow([&logic, item] { _showBroadcastContentDialog(logic, item); });
  row->setObjectName(QStringLiteral("aiBroadcastRow"));
  row->setFixedHeight(40);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->addWidget(new QLabel(shell::trKey("播报内容")), 1);
  const std::string* held = logic.state().v2BroadcastContentNames.find(item.id);
  // An item with no stored name is passed on as an empty optional, not as an empty text, and the
  // normalizing function decides what is shown.
  const QString name = broadcast::_normalizeBroadcastName(held ? std::optional<QString>(QString::fromStdString(*held)) : std::nullopt);
  auto* current = new QLabel;
  current->setObjectName(QStringLiteral("aiBroadcastName"));
  // A long name is shortened with an ellipsis so that it cannot push the row wider; the tooltip
  // keeps the full name.
  current->setText(current->fontMetrics().elidedText(name, Qt::ElideRight, 220));
  current->setToolTip(name);
  current->setStyleSheet(QStringLiteral("color: #9E9E9E; font-size: 10pt;"));
  line->addWidget(current);
  line->addWidget(new QLabel(QStringLiteral("\u203A")));
  return row;
}

// Collects the sound, volume, broadcast and light rows of one alarm kind. Returns null for a kind
// without alarm outputs or when there is no device.
QWidget* _buildV2AlarmLinkageCard(AppDeviceAiDetectionLogic& logic, const DesktopAiDetectionItem& item) {
  const std::optional<v2_alarm::Kind> kind = alarmKindOf(item.kind);
  const auto device = logic.currentDevice();
  if (!kind || !device) return nullptr;
  // Held by reference in each handler, so a write from any row reports through the same flag. The
  // device is captured as a shared pointer and so stays alive for as long as the handlers do.
  core::Rx<bool>& saving = logic.state().detailSaving;
  const v2_alarm::Kind k = *kind;
  std::vector<QWidget*> rows;
  rows.push_back(named(_buildSwitchRow(shell::trKey("设备报警声"), shell::trKey("设备报警声开关"),
                                       v2_alarm::isSoundEnabled(device.get(), k),
                                       [device, k, &saving](bool on) {
                                         core::launch(v2_alarm::setSoundEnabled(device, k, on, saving), "V2 alarm sound");
                                       }),
                       "aiAlarmSoundRow"));
  // The volume levels 0 to 2 borrow the sensitivity texts, so a change to sensitivityText alters
  // this row as well.
  rows.push_back(named(_buildSegmentedRow(shell::trKey("设备报警音量"), {0, 1, 2}, v2_alarm::volume(device.get(), k),
                                          &v2_alarm::sensitivityText,
                                          [device, k, &saving](int level) {
                                            core::launch(v2_alarm::setVolume(device, k, level, saving), "V2 alarm volume");
                                          }),
                       "aiAlarmVolumeRow"));
  const std::optional<model::VoiceType> slot = AppDeviceAiDetectionLogic::broadcastSlotOf(item.kind);
  // The row needs both a slot for this kind and a device that supports content for that slot;
  // otherwise the light row follows the volume directly.
  if (slot && broadcast::supportsV2BroadcastContent(device.get(), *slot)) rows.push_back(_buildBroadcastContentRow(logic, item));
  rows.push_back(named(_buildSwitchRow(shell::trKey("报警闪光灯"), shell::trKey("报警闪光灯开启后，摄像机将在运动检测触发时自动亮起闪光"),
                                       v2_alarm::isLightEnabled(device.get(), k),
                                       [device, k, &saving](bool on) {
                                         core::launch(v2_alarm::setLightEnabled(device, k, on, saving), "V2 alarm light");
                                       }),
                       "aiAlarmLightRow"));
  return named(_buildSettingCard(shell::trKey("设备报警声"), rowsWithDividers(rows)), "aiAlarmLinkageCard");
}

// Only displays the plan: the text comes ready from the logic and the card has no handler.
QWidget* _buildPlanCard(AppDeviceAiDetectionLogic& logic, AiType type) {
  auto* line = new QWidget;
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(0, 4, 0, 0);
  row->addWidget(new QLabel(QStringLiteral("\u25F7")));
  auto* text = new QLabel;
  text->setObjectName(QStringLiteral("aiPlanText"));
  const QString full = logic.planText(type);
  // A plan over many days or times can be longer than the line, so it is cut here and kept in full
  // in the tooltip.
  text->setText(text->fontMetrics().elidedText(full, Qt::ElideRight, 420));
  text->setToolTip(full);
  row->addWidget(text, 1);
  return named(_buildSettingCard(shell::trKey("侦测时间"), line), "aiPlanCard");
}

}  // namespace pages::ai_detection_cards
