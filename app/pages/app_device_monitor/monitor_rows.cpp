/*
 * Builds the widget for one row kind and ties it to the camera's model. buildMonitorRow picks the
 * builder; a bound row is filled once, then listens to the model, the tab's state or one of the
 * logic's parts, and sends taps and drags to the logic, often as a launched coroutine. Listeners
 * pass a widget of the row as their owner and hold the model weakly, but the logic and its parts
 * are captured by plain reference and must outlive the rows. The functions at the end turn the
 * camera's codes into translated words.
 */
#include "pages/app_device_monitor/monitor_rows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QCheckBox>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <functional>

#include "core/coro.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_monitor/app_device_monitor_logic.h"
#include "pages/app_device_monitor/baby_care_rows.h"
#include "pages/app_device_monitor/detection_rows.h"
#include "pages/app_device_monitor/detection_time_sheet.h"
#include "pages/app_device_monitor/monitor_dialogs.h"
#include "pages/app_device_monitor/monitor_row_parts.h"
#include "pages/chrome/theme_access.h"
#include "translations/app_translation_service.h"
#include "translations/tr.h"

namespace pages {
namespace monitor_rows {
namespace {

constexpr int kGap = 10;
constexpr int kThinGap = 2;

// The kind only supplies the object name. A tab can hold several gaps, so that name does not
// identify a single widget.
QWidget* gap(MonitorRow kind, int height) {
  auto* space = new QWidget;
  space->setObjectName(QString::fromLatin1(objectNameOf(kind)));
  space->setFixedHeight(height);
  return space;
}

QWidget* distanceRow(AppDeviceMonitorLogic& logic, const std::shared_ptr<model::DeviceModel>& device) {
  Row row = tappableRow(MonitorRow::detectionRange, shell::trKey("侦测距离"), shell::trKey("根据应用场景调整适合您的侦测距离"));
  QLabel* value = row.value;
  // A weak pointer, because a listener holding the model strongly could keep it alive after the
  // camera is dropped.
  const std::weak_ptr<model::DeviceModel> weak = device;
  const auto show = [value, weak](const std::optional<int64_t>& distance) {
    if (auto held = weak.lock()) value->setText(rangeName(*held, distance));
  };
  // Fills the label by hand, so the row has its text before the first change arrives.
  show(device->detectionRange.value());
  device->detectionRange.listen(value, show);
  // The button is also the context object, so the connection ends when the row is deleted.
  QObject::connect(row.button, &QPushButton::clicked, row.button, [&logic] { logic.openDetectionDistance(); });
  return row.button;
}

QWidget* judgementRow(AppDeviceMonitorLogic& logic, const std::shared_ptr<model::DeviceModel>& device) {
  // Polish has its own title key, with a colon at the end. A missing locale falls back to a
  // default UiLocale.
  const bool polish = shell::AppTranslationService::currentLocale().value_or(shell::UiLocale{}).language == "pl";
  Row row = tappableRow(MonitorRow::humanoidDetection, polish ? shell::trKey("人形判断：") : shell::trKey("人形判断"),
                        shell::trKey("仅有人出现时触发报警，此功能可以有效提高报警准确度"));
  QLabel* value = row.value;
  const auto show = [value](const std::optional<bool>& on) {
    // Three states: unset leaves the label empty, so an unknown setting is not shown as off.
    value->setText(!on ? QString() : *on ? shell::trKey("开启") : shell::trKey("关闭"));
  };
  show(device->humanSwitch.value());
  device->humanSwitch.listen(value, show);
  QObject::connect(row.button, &QPushButton::clicked, row.button, [&logic] { logic.openHumanoidJudgement(); });
  return row.button;
}

// A three-stop slider ("低", "中", "高") under the title "侦测灵敏度", at the level the
// camera's model holds; every stop passed is a change.
QWidget* sensitivityRow(MonitorRow kind, AppDeviceMonitorLogic& logic, const std::shared_ptr<model::DeviceModel>& device,
                        SensitivityLogic::Slider slider, core::Rx<std::optional<int64_t>>* level,
                        core::Rx<int64_t>* humanoidLevel) {
  const shell::AppThemeData theme = currentTheme();
  auto* row = new QWidget;
  row->setObjectName(QString::fromLatin1(objectNameOf(kind)));
  row->setAttribute(Qt::WA_StyledBackground);
  row->setStyleSheet(QStringLiteral("QWidget#%1 { background: %2; }").arg(row->objectName(), colourOf(theme.cardColor).name()));
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(16, 10, 16, 10);
  auto* heading = new QLabel(shell::trKey("侦测灵敏度"));
  heading->setStyleSheet(QStringLiteral("font-size: 14pt;"));
  line->addWidget(heading, 1);
  auto* scale = new QWidget;
  auto* column = new QVBoxLayout(scale);
  column->setContentsMargins(0, 0, 0, 0);
  auto* labels = new QHBoxLayout;
  for (const char* text : {"低", "中", "高"}) {
    auto* label = new QLabel(shell::trKey(text));
    label->setAlignment(Qt::AlignCenter);
    labels->addWidget(label);
  }
  column->addLayout(labels);
  auto* bar = new QSlider(Qt::Horizontal);
  bar->setObjectName(QStringLiteral("sensitivitySlider"));
  // The stops 1 to 3 match the three labels above from left to right; change both together.
  bar->setRange(1, 3);
  bar->setPageStep(1);
  bar->setTickPosition(QSlider::TicksBelow);
  column->addWidget(bar);
  line->addWidget(scale, 1);
  // Moves the slider for a value that came from the model. The blocker keeps valueChanged quiet;
  // otherwise each update from the camera would go back to it as a new change.
  const auto follow = [bar](int stop) {
    const QSignalBlocker quiet(bar);
    bar->setValue(stop);
  };
  // Callers pass one of the two sources and null for the other, since one level is optional and
  // the other a plain number. Were both given, level would win; with neither the slider would stay
  // at 1.
  if (level) {
    follow(SensitivityLogic::stopOf(level->value()));
    level->listen(bar, [follow](const std::optional<int64_t>& now) { follow(SensitivityLogic::stopOf(now)); });
  } else if (humanoidLevel) {
    follow(SensitivityLogic::stopOf(humanoidLevel->value()));
    humanoidLevel->listen(bar, [follow](int64_t now) { follow(SensitivityLogic::stopOf(now)); });
  }
  (void)device;
  // Connected after the first follow. The slider tracks the pointer, so a drag from 1 over 2 to 3
  // launches sliderChange twice, with 2 and then with 3.
  QObject::connect(bar, &QSlider::valueChanged, bar, [&logic, slider](int stop) {
    core::launch(logic.sensitivity().sliderChange(slider, stop), "sensitivity");
  });
  return row;
}

QWidget* whiteLightRow(AppDeviceMonitorLogic& logic, const std::shared_ptr<model::DeviceModel>& device) {
  AlarmLightLogic& lights = logic.alarmLights();
  const std::weak_ptr<model::DeviceModel> weak = device;
  return switchRow(
      MonitorRow::whiteEnable, shell::trKey("报警闪光灯"),
      shell::trKey("报警闪光灯开启后，摄像机将在运动检测触发时自动亮起闪光"),
      [weak]() -> std::optional<bool> {
        auto held = weak.lock();
        const std::optional<int64_t> mode = held ? held->whiteLightMode.value() : std::nullopt;
        // An unset mode, or a model that is gone, returns no value, which switchRow shows as the
        // busy mark.
        if (!mode) return std::nullopt;
        // Every known mode other than kWhiteOn reads as off.
        return *mode == AlarmLightLogic::kWhiteOn;
      },
      [&lights] { return lights.whiteEnableLoading.value(); },
      [device, &lights](QWidget* owner, std::function<void()> refresh) {
        // The strong pointer captured by this function ends with the switchRow call. Both
        // listeners ignore the value they are given, because refresh reads the mode and the
        // loading flag again itself.
        device->whiteLightMode.listen(owner, [refresh](const auto&) { refresh(); });
        lights.whiteEnableLoading.listen(owner, [refresh](const auto&) { refresh(); });
      },
      [&lights](bool on) { core::launch(lights.controlWhiteLightEnable(on), "white light"); });
}

QWidget* redBlueRow(AppDeviceMonitorLogic& logic, const std::shared_ptr<model::DeviceModel>& device) {
  AlarmLightLogic& lights = logic.alarmLights();
  const std::weak_ptr<model::DeviceModel> weak = device;
  return switchRow(
      MonitorRow::redBlue, shell::trKey("红蓝警灯"), shell::trKey("如果人员活动频繁，且不需要监控功能，建议关闭"),
      [weak]() -> std::optional<bool> {
        auto held = weak.lock();
        // The optional goes through unchanged, so an unset mode shows the busy mark and not a
        // switch that is off.
        return held ? held->redBlueMode.value() : std::nullopt;
      },
      [&lights] { return lights.redBlueLoading.value(); },
      [device, &lights](QWidget* owner, std::function<void()> refresh) {
        device->redBlueMode.listen(owner, [refresh](const auto&) { refresh(); });
        lights.redBlueLoading.listen(owner, [refresh](const auto&) { refresh(); });
      },
      [&lights](bool on) { core::launch(lights.clickRedBlueCell(on), "red-blue light"); });
}

QWidget* alarmVideoRow(AppDeviceMonitorLogic& logic, const std::shared_ptr<model::DeviceModel>& device) {
  AlarmLightLogic& lights = logic.alarmLights();
  const std::weak_ptr<model::DeviceModel> weak = device;
  return switchRow(
      MonitorRow::videoEnable, shell::trKey("云视频录像"),
      shell::trKey("关闭之后，云端将不会保存您的视频，当前云存储服务时间不会延长"),
      [weak]() -> std::optional<bool> {
        auto held = weak.lock();
        // Here an unset value reads as off. Only the loading flag or a model that is gone brings
        // up the busy mark.
        return held ? std::optional<bool>(held->alarmVideoType.value() == true) : std::nullopt;
      },
      [&lights] { return lights.videoEnableLoading.value(); },
      [device, &lights](QWidget* owner, std::function<void()> refresh) {
        device->alarmVideoType.listen(owner, [refresh](const auto&) { refresh(); });
        lights.videoEnableLoading.listen(owner, [refresh](const auto&) { refresh(); });
      },
      [&lights](bool on) { core::launch(lights.controlAlarmVideo(on), "alarm video"); });
}

// The alarm switch of cameras without AI detection: on while the motion alarm is armed
// (motion-alarm cameras) or its level is not 0 (the others); dimmed in super power saving.
QWidget* alarmSwitchRow(AppDeviceMonitorLogic& logic, const std::shared_ptr<model::DeviceModel>& device) {
  MotionTypeLogic& type = logic.motionType();
  const std::weak_ptr<model::DeviceModel> weak = device;
  QWidget* row = switchRow(
      MonitorRow::alarmType, shell::trKey("运动侦测"), QString(),
      [weak]() -> std::optional<bool> {
        auto held = weak.lock();
        // Gives off and not "unknown" for a model that is gone, so the busy mark of this row
        // depends on the loading flag alone.
        if (!held) return false;
        // The alarm type is read at each refresh and decides which of the two fields counts; an
        // unset field reads as off.
        if (held->alarmType.value() == 1) return held->alarmStatus.value().value_or(false);
        return held->alarmLevel.value().value_or(0) != 0;
      },
      [&type] { return type.alaramTypeLoading.value(); },
      [device, &type](QWidget* owner, std::function<void()> refresh) {
        // Status and level are both followed, as either may be the one that the value function
        // reads.
        device->alarmStatus.listen(owner, [refresh](const auto&) { refresh(); });
        device->alarmLevel.listen(owner, [refresh](const auto&) { refresh(); });
        type.alaramTypeLoading.listen(owner, [refresh](const auto&) { refresh(); });
      },
      [&type](bool on) { core::launch(type.turnAlarm(on), "alarm switch"); });
  // Checked once, when the row is built. The effect only fades the switch: it still takes taps,
  // and turnAlarm gets them as usual.
  if (MotionTypeLogic::inSuperPowerSaving(*device))
    if (auto* toggle = row->findChild<QCheckBox*>("lightSwitch")) {
      auto* dim = new QGraphicsOpacityEffect(toggle);
      dim->setOpacity(0.5);
      toggle->setGraphicsEffect(dim);
    }
  // Makes the shared 39 × 6 bar a 24 × 24 mark for this row. The lookup needs the name that
  // switchRow gives it.
  if (auto* spinner = row->findChild<QProgressBar*>("lightBusy")) spinner->setFixedSize(24, 24);
  return row;
}

// The detection type of AI cameras: its name (a busy mark while unknown or changing), the
// false-alarm line under it for motion detection; a tap chooses the type.
QWidget* motionTypeRow(AppDeviceMonitorLogic& logic, const std::shared_ptr<model::DeviceModel>& device) {
  MotionTypeLogic& type = logic.motionType();
  Row row = tappableRow(MonitorRow::motionCell, shell::trKey("运动侦测"),
                        shell::trKey("设备告警的误报率可能较高，建议选择人形侦测。"));
  // The value's font is slightly larger in Chinese, 15.5 points against 15.
  const bool chinese = shell::AppTranslationService::currentLocale().value_or(shell::UiLocale{}).language == "zh";
  row.value->setStyleSheet(QStringLiteral("color: #9E9E9E; font-size: %1pt;").arg(chinese ? 15.5 : 15));
  if (auto* warning = row.button->findChild<QLabel*>("rowHint")) {
    // After the renaming the label no longer answers to rowHint, so look it up as falseAlarmLine.
    warning->setObjectName(QStringLiteral("falseAlarmLine"));
    warning->setMaximumHeight(warning->fontMetrics().lineSpacing() * 2 + 4);  // two lines at most
    warning->setStyleSheet(QStringLiteral("color: #FF9800; font-size: 11pt;"));
    warning->setVisible(MotionTypeLogic::showsFalseAlarmLine(*device));
  }
  auto* spinner = new QProgressBar;
  spinner->setObjectName(QStringLiteral("rowBusy"));
  spinner->setRange(0, 0);
  spinner->setTextVisible(false);
  spinner->setFixedSize(20, 20);
  // Index 1 lies between the text column and the value label. The cast relies on tappableRow using
  // a horizontal layout.
  static_cast<QHBoxLayout*>(row.button->layout())->insertWidget(1, spinner);
  const std::weak_ptr<model::DeviceModel> weak = device;
  QLabel* value = row.value;
  // Shows either the spinner or the name, never both. An unset code and a running change both
  // count as waiting; once the model is gone the row keeps its last look.
  const auto refresh = [value, spinner, weak, &type] {
    auto held = weak.lock();
    if (!held) return;
    const std::optional<int64_t> code = held->motionPushEnable.value();
    const bool waiting = !code || type.motionCellLoading.value();
    spinner->setVisible(waiting);
    value->setVisible(!waiting);
    value->setText(MotionTypeLogic::getMotionName(*held, code));
  };
  refresh();
  // The code and the loading flag change independently, and refresh needs both, so each gets a
  // listener.
  device->motionPushEnable.listen(value, [refresh](const auto&) { refresh(); });
  type.motionCellLoading.listen(value, [refresh](const auto&) { refresh(); });
  QObject::connect(row.button, &QPushButton::clicked, row.button,
                   [&type] { core::launch(type.clickChangeType(), "detection type"); });
  return row.button;
}

// The cloud video recording switch (a busy bar while the cloud's state is unknown).
QWidget* cloudSwitchRow(AppDeviceMonitorLogic& logic, const std::shared_ptr<model::DeviceModel>& device) {
  CloudSwitchLogic& cloud = logic.cloudSwitch();
  AppDeviceMonitorState& tab = logic.state();
  const std::weak_ptr<model::DeviceModel> weak = device;
  QWidget* row = switchRow(
      MonitorRow::cloudSwitch, shell::trKey("云视频录像"),
      shell::trKey("关闭之后，云端将不会保存您的视频，当前云存储服务时间不会延长"),
      [weak, &tab]() -> std::optional<bool> {
        auto held = weak.lock();
        // The shown value is worked out anew from the tab's state and the model at each refresh.
        // An empty result puts the busy mark in place of the switch.
        return held ? CloudSwitchLogic::shownValue(tab, *held) : std::nullopt;
      },
      [&cloud] { return cloud.isLoading.value(); },
      [device, &cloud, &tab](QWidget* owner, std::function<void()> refresh) {
        // Besides its own state and loading flag the row follows the alarm type and the cloud
        // information, so a change in either of them redraws the switch too.
        tab.cloudSwitchLong.listen(owner, [refresh](const auto&) { refresh(); });
        cloud.isLoading.listen(owner, [refresh](const auto&) { refresh(); });
        device->alarmType.listen(owner, [refresh](const auto&) { refresh(); });
        device->cloudInfo.listen(owner, [refresh](const auto&) { refresh(); });
      },
      [&cloud](bool on) { core::launch(cloud.switchChanged(on), "cloud video switch"); });
  // The same resizing of the shared bar as in the alarm switch row.
  if (auto* spinner = row->findChild<QProgressBar*>("lightBusy")) spinner->setFixedSize(24, 24);
  return row;
}

// The record length: "自动", the seconds, or nothing while unknown; a tap opens its dialog.
QWidget* videoTimeRow(AppDeviceMonitorLogic& logic, const std::shared_ptr<model::DeviceModel>& device) {
  Row row = tappableRow(MonitorRow::videoTime, shell::trKey("录制时长"), QString());
  // The width is kept between 50 and 100 pixels. tappableRow fixes the label to its text, so the
  // size policy is loosened below to let it give way within these limits.
  row.value->setMinimumWidth(50);
  row.value->setMaximumWidth(100);
  row.value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  row.value->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  QLabel* value = row.value;
  const std::weak_ptr<model::DeviceModel> weak = device;
  // Takes any argument and ignores it: the text is read from the whole model, so one function
  // serves both listened fields.
  const auto show = [value, weak](const auto&) {
    if (auto held = weak.lock()) value->setText(VideoTimeLogic::valueText(*held));
  };
  // The 0 is a dummy that only triggers the first fill.
  show(0);
  device->autoRecordMode.listen(value, show);
  device->alarmTime.listen(value, show);
  QObject::connect(row.button, &QPushButton::clicked, row.button,
                   [&logic] { core::launch(showSwitchVideoTimeDialog(logic), "record-length dialog"); });
  return row.button;
}

// The motion detection frequency of battery cameras by alarm level; a tap opens its dialog.
QWidget* levelSportRow(AppDeviceMonitorLogic& logic, const std::shared_ptr<model::DeviceModel>& device) {
  Row row = tappableRow(MonitorRow::levelSport, shell::trKey("运动检测频率"), shell::trKey("设置此设备检查运动的频率"));
  QLabel* value = row.value;
  // The level arrives as the argument and is all that the name needs, so no pointer to the model
  // is kept.
  const auto show = [value](const std::optional<int64_t>& level) { value->setText(FrequencyLevelLogic::getLevelName1(level)); };
  show(device->alarmLevel.value());
  device->alarmLevel.listen(value, show);
  QObject::connect(row.button, &QPushButton::clicked, row.button,
                   [&logic] { core::launch(showSwitchFrequencyDialog(logic), "frequency dialog"); });
  return row.button;
}

// The motion detection frequency of cameras with a check interval; a tap reads the
// interval again, then opens the dialog.
QWidget* frequencyDetectionRow(AppDeviceMonitorLogic& logic, const std::shared_ptr<model::DeviceModel>& device) {
  Row row = tappableRow(MonitorRow::frequencyDetection, shell::trKey("运动检测频率"), shell::trKey("设置此设备检查运动的频率"));
  QLabel* value = row.value;
  const std::weak_ptr<model::DeviceModel> weak = device;
  const auto show = [value, weak](const auto&) {
    if (auto held = weak.lock()) value->setText(FrequencyDetectionLogic::rowName(*held));
  };
  show(0);
  // The name is computed from the model as a whole, so a change in either the interval or the
  // sleep check duration writes it again.
  device->triggerInterval.listen(value, show);
  device->sleepCheckDuration.listen(value, show);
  QObject::connect(row.button, &QPushButton::clicked, row.button, [&logic] {
    // The coroutine lambda captures nothing and takes the logic as a parameter. Captures would
    // live in the temporary closure, which is gone once the coroutine has suspended, while
    // parameters are kept in the coroutine's own frame.
    core::launch(
        [](AppDeviceMonitorLogic& tab) -> QCoro::Task<void> {
          // Taken before the first wait, because the tab can be closed while the camera is being
          // read. The check after the wait ends the coroutine in that case, before the logic is
          // used again.
          auto self = core::guard(&tab);
          co_await tab.frequencyDetection().getFrequecyDetection();
          CORE_GUARD_OR_RETURN(self);
          co_await showSwitchFrequencyDialog(tab);
        }(logic),
        "frequency dialog");
  });
  return row.button;
}

// The siren: on, off or nothing while unknown; a tap opens its dialog.
QWidget* sirenRow(AppDeviceMonitorLogic& logic, const std::shared_ptr<model::DeviceModel>& device) {
  Row row = tappableRow(MonitorRow::sirenWidget, shell::trKey("警笛"), shell::trKey("当触发报警的时候警笛会响起"));
  QLabel* value = row.value;
  const auto show = [value](const std::optional<bool>& on) {
    // An unset mode leaves the label blank, as in the humanoid row.
    value->setText(!on ? QString() : *on ? shell::trKey("开启") : shell::trKey("关闭"));
  };
  show(device->alarmSirenMode.value());
  device->alarmSirenMode.listen(value, show);
  QObject::connect(row.button, &QPushButton::clicked, row.button,
                   [&logic] { core::launch(showSirenDialog(logic), "siren dialog"); });
  return row.button;
}

// The stay judgement of doorbells: the level's name and what it means; nothing to change.
QWidget* levelModeRow(const std::shared_ptr<model::DeviceModel>& device) {
  // The hint is a single space on purpose: tappableRow makes no hint label for an empty string,
  // and show needs one to write the description into.
  Row row = tappableRow(MonitorRow::levelMode, shell::trKey("逗留判断"), QStringLiteral(" "));
  // The row is still a button underneath but has no click handler, so the hand cursor is taken
  // away.
  row.button->setCursor(Qt::ArrowCursor);
  QLabel* value = row.value;
  QLabel* hint = row.button->findChild<QLabel*>("rowHint");
  const auto show = [value, hint](const std::optional<int64_t>& level) {
    // Name and description come from the same level and are set together, so they cannot drift
    // apart.
    value->setText(levelModeName(level));
    if (hint) hint->setText(levelModeDescription(level));
  };
  show(device->alarmLevel.value());
  device->alarmLevel.listen(value, show);
  return row.button;
}

// The detection interval of the newer battery cameras: four stops; the slider does not
// follow a drag, the stop under the pointer is taken when it is let go.
QWidget* motionIntervalRow(AppDeviceMonitorLogic& logic) {
  const shell::AppThemeData theme = currentTheme();
  auto* row = new QWidget;
  row->setObjectName(QString::fromLatin1(objectNameOf(MonitorRow::motionInterval)));
  row->setAttribute(Qt::WA_StyledBackground);
  row->setStyleSheet(QStringLiteral("QWidget#%1 { background: %2; }").arg(row->objectName(), colourOf(theme.cardColor).name()));
  auto* column = new QVBoxLayout(row);
  column->setContentsMargins(16, 10, 16, 10);
  auto* heading = new QLabel(shell::trKey("侦测间隔"));
  heading->setStyleSheet(QStringLiteral("font-size: 14pt;"));
  column->addWidget(heading);
  auto* labels = new QHBoxLayout;
  for (const char* text : {"30s", "1min", "3min", "5min"}) {
    auto* label = new QLabel(QString::fromLatin1(text));
    label->setAlignment(Qt::AlignCenter);
    labels->addWidget(label);
  }
  column->addLayout(labels);
  auto* bar = new QSlider(Qt::Horizontal);
  bar->setObjectName(QStringLiteral("intervalSlider"));
  // The stops 1 to 4 stand for the four labels above, so stop 3 is "3min". The logic receives the
  // stop and not a time.
  bar->setRange(1, 4);
  bar->setPageStep(1);
  // With tracking off a drag from 1 to 4 makes a single call with 4; the sensitivity slider, which
  // tracks, would report the stops between as well.
  bar->setTracking(false);
  bar->setTickPosition(QSlider::TicksBelow);
  column->addWidget(bar);
  auto* divider = new QFrame;
  divider->setFrameShape(QFrame::HLine);
  divider->setStyleSheet(QStringLiteral("color: #EEEEEE;"));
  column->addWidget(divider);
  MotionIntervalLogic& interval = logic.motionInterval();
  const auto follow = [bar](int stop) {
    // setValue emits valueChanged even without tracking, so the blocker is needed here too, or a
    // level set by the logic would launch another change.
    const QSignalBlocker quiet(bar);
    bar->setValue(stop);
  };
  follow(interval.motionIntervalLevel.value());
  interval.motionIntervalLevel.listen(bar, follow);
  // Without tracking, valueChanged comes once, on release (a tap or a key included).
  QObject::connect(bar, &QSlider::valueChanged, bar, [&interval](int stop) {
    core::launch(interval.changeMotionInterval(stop), "detection interval");
  });
  return row;
}

// The loitering switch; a busy bar while a change is out.
QWidget* wanderRow(AppDeviceMonitorLogic& logic, const std::shared_ptr<model::DeviceModel>& device) {
  WanderDetectionLogic& wander = logic.wanderDetection();
  const std::weak_ptr<model::DeviceModel> weak = device;
  return switchRow(
      MonitorRow::wanderDetection, shell::trKey("徘徊检测"),
      shell::trKey("当有人徘徊一段时间后才通知您；若有人快速通过，则不会记录"),
      [weak]() -> std::optional<bool> {
        auto held = weak.lock();
        // The model's field is wrapped in an optional, so "unknown" arises only when the model is
        // gone.
        return held ? std::optional<bool>(held->lingerCheckIntervalSwitch.value()) : std::nullopt;
      },
      [&wander] { return wander.wanderDetectionLoading.value(); },
      [device, &wander](QWidget* owner, std::function<void()> refresh) {
        // The loading flag and the switch value are both followed, so the row redraws when a
        // change starts or ends and when the camera's value moves.
        wander.wanderDetectionLoading.listen(owner, [refresh](const auto&) { refresh(); });
        device->lingerCheckIntervalSwitch.listen(owner, [refresh](const auto&) { refresh(); });
      },
      [&wander](bool on) { core::launch(wander.clickWanderDetection(on), "loitering switch"); });
}

// Serves both plan rows. They read the same local_detection_select, so when both are shown a new
// choice appears in both at once.
QWidget* planRow(MonitorRow kind, AppDeviceMonitorLogic& logic) {
  Row row = tappableRow(kind, shell::trKey("智能侦测定时"),
                        shell::trKey("自定义运动侦测的时间,减少报警干扰,只在您需要的时候进行侦测"));
  // The motion row carries the thumbs-up; before a choice is known it shows a busy mark
  // where the label goes, the human row nothing.
  const bool motion = kind == MonitorRow::motionPlan;
  if (motion) addThumbsUp(row);
  // Stays null for the human row, and show tests for that before it touches the spinner.
  QProgressBar* spinner = nullptr;
  if (motion) {
    spinner = new QProgressBar;
    spinner->setObjectName(QStringLiteral("rowBusy"));
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(20, 20);
    // Goes between the texts and the value. addThumbsUp only rearranges the inside of the text
    // column, so index 1 still holds.
    static_cast<QHBoxLayout*>(row.button->layout())->insertWidget(1, spinner);
  }
  QLabel* value = row.value;
  const auto show = [value, spinner](const std::optional<QString>& code) {
    // Only the codes "0" to "3" count as known. A code such as "7" is treated like an unset one
    // and leaves the label blank; without this test detectionTimeName would call it all-day
    // detection.
    const bool known = code && QStringList{"0", "1", "2", "3"}.contains(*code);
    value->setText(known ? detectionTimeName(code) : QString());
    if (spinner) spinner->setVisible(!known);
  };
  show(logic.state().local_detection_select.value());
  // Listens to the tab's state and not to the model, so the label follows the choice held by the
  // tab.
  logic.state().local_detection_select.listen(value, show);
  QObject::connect(row.button, &QPushButton::clicked, row.button,
                   [&logic] { core::launch(showCustomModalBottomSheet(logic), "detection-time sheet"); });
  return row.button;
}

}  // namespace
}  // namespace monitor_rows

using namespace monitor_rows;

// Two scales: when support_pir_level passes the test the number itself is shown, so 2 gives "2",
// and an unset distance gives nothing. Otherwise 1 is near, 3 is far, and whatever else comes in,
// unset included, is the middle.
QString rangeName(const model::DeviceModel& device, std::optional<int64_t> distance) {
  if (device.support_pir_level.value()) return distance ? QString::number(*distance) : QString();
  if (distance == 1) return shell::trKey("近");
  if (distance == 3) return shell::trKey("远");
  return shell::trKey("中");
}

QString levelModeName(std::optional<int64_t> level) {
  // An unset level becomes -1, which no case takes, so it gives an empty text just as an
  // unexpected level such as 4 does.
  switch (level.value_or(-1)) {
    case 0: return shell::trKey("不通知");
    case 1: return shell::trKey("逗留通知");
    case 2: return shell::trKey("有人经过");
    case 3: return shell::trKey("立即通知");
    default: return {};
  }
}

QString levelModeDescription(std::optional<int64_t> level) {
  switch (level.value_or(-1)) {
    case 0:
    // Levels 0 and 1 share one description although their names differ.
    case 1: return shell::trKey("长时间逗留才通知");
    case 2: return shell::trKey("有人停留5秒后通知");
    case 3: return shell::trKey("有人出现立即通知");
    default: return {};
  }
}

QString detectionTimeName(const std::optional<QString>& code) {
  // Unset is read as "0". That code and any unlisted one fall through to the last line, all-day
  // detection, so the result is never empty.
  const QString known = code.value_or(QStringLiteral("0"));
  if (known == QStringLiteral("1")) return shell::trKey("仅白天侦测");
  if (known == QStringLiteral("2")) return shell::trKey("仅夜间侦测");
  if (known == QStringLiteral("3")) return shell::trKey("自定义时间段");
  return shell::trKey("全天侦测");
}

// Can return null: without a device, and for humanSensitivity while the alarm level is unset.
// Callers must test the result before adding it to a layout.
QWidget* buildMonitorRow(MonitorRow row, AppDeviceMonitorLogic& logic) {
  const std::shared_ptr<model::DeviceModel> device = logic.state().device();
  if (!device) return nullptr;
  switch (row) {
    case MonitorRow::alarmType: return alarmSwitchRow(logic, device);
    case MonitorRow::motionCell: return motionTypeRow(logic, device);
    // The two gaps differ only in height and in the name taken from the kind.
    case MonitorRow::gap: return gap(row, kGap);
    case MonitorRow::thinGap: return gap(row, kThinGap);
    case MonitorRow::detectionRange: return distanceRow(logic, device);
    case MonitorRow::humanoidDetection: return judgementRow(logic, device);
    case MonitorRow::motionPlan:
    case MonitorRow::humanPlan: return planRow(row, logic);
    case MonitorRow::motionSensitivity:
      // The address of the model's field is passed and used only while the row is being built; the
      // listeners keep no pointer to it.
      return sensitivityRow(row, logic, device, SensitivityLogic::Slider::motion, &device->alarmLevel, nullptr);
    case MonitorRow::humanSensitivity:
      // Nothing until the camera's level is known.
      if (!device->alarmLevel.value()) return nullptr;
      // Follows the same alarmLevel as the motion slider but passes another Slider value, and that
      // tells the logic how a stop is to be sent.
      return sensitivityRow(row, logic, device, SensitivityLogic::Slider::byAlarmType, &device->alarmLevel, nullptr);
    case MonitorRow::humanoidSensitivity:
      // The humanoid level is a plain number, so it uses the second source and leaves the first
      // null.
      return sensitivityRow(row, logic, device, SensitivityLogic::Slider::humanoid, nullptr, &device->humanSensitLevel);
    case MonitorRow::levelMode: return levelModeRow(device);
    case MonitorRow::whiteEnable: return whiteLightRow(logic, device);
    case MonitorRow::redBlue: return redBlueRow(logic, device);
    case MonitorRow::videoEnable: return alarmVideoRow(logic, device);
    case MonitorRow::videoTime: return videoTimeRow(logic, device);
    case MonitorRow::cloudSwitch: return cloudSwitchRow(logic, device);
    case MonitorRow::sirenWidget: return sirenRow(logic, device);
    case MonitorRow::levelSport: return levelSportRow(logic, device);
    case MonitorRow::frequencyDetection: return frequencyDetectionRow(logic, device);
    case MonitorRow::motionInterval: return motionIntervalRow(logic);
    case MonitorRow::wanderDetection: return wanderRow(logic, device);
    // Cry and noise share one builder and differ only in the logic object they are given.
    case MonitorRow::cryDetection: return buildBabyCareRow(logic.cryDetection(), device);
    case MonitorRow::noiseDetection: return buildBabyCareRow(logic.noiseDetection(), device);
    // Takes the kinds without a case above: zoomTrack, humanFram, humanTrack, vehicleDetection and
    // regionalCell. A kind newly added to the enum also lands here without a compiler warning, so
    // give it a case or teach buildDetectionRow about it.
    default: return buildDetectionRow(row, logic);
  }
}

}  // namespace pages
