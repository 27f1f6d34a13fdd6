/*
 * Builds the widget for a TfRow and the format progress panel. buildTfRow picks a builder; the
 * builders read state and camera values, and their handlers launch coroutines on the parts of
 * AppDeviceTfVideoLogic. The switch rows and the progress panel also listen for changes, while the
 * other rows show the values from the moment they were built. Handlers keep plain references to
 * the logic, so it must outlive the widgets. The widgets are created without a parent, so the
 * caller has to take ownership.
 */
#include "pages/app_device_tf_video/tf_video_rows.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/coro.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/records/plan_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_monitor/monitor_row_parts.h"
#include "pages/app_device_tf_video/app_device_tf_video_logic.h"
#include "pages/chrome/text_marquee.h"
#include "pages/chrome/theme_access.h"
#include "translations/tr.h"
#include "widgets/message_dialog/alert_dialog.h"
#include "widgets/message_dialog/snack_messages.h"

namespace pages {
namespace tf_video_rows {
namespace {

// Must agree with the 21 written into the message that planList shows at the limit.
constexpr size_t kPlanLimit = 21;
constexpr MarqueeTiming kWeekdayMarquee{std::chrono::milliseconds(3000), std::chrono::milliseconds(800),
                                        std::chrono::milliseconds(1000)};
constexpr int kWeekdayMinWidth = 50;
constexpr int kWeekdayWidthReserve = 190;  // what the window keeps for the time and margins
constexpr const char* kCardTips = shell::trNoop(
    "内存卡使用提示:\r\n1.支持Class 4以上速度内存卡\r\n2.内存卡格式FAT32\r\n3.请务必使用正品内存卡,对于山寨、劣质和翻新卡不保证兼容性");
constexpr const char* kSoundHint = shell::trNoop("开启后,录制视频同时录制声音");
constexpr const char* kNvrTitle = shell::trNoop("录像设置");
constexpr const char* kCardTitle = shell::trNoop("TF卡录像设置");
constexpr const char* kQualityTitle = shell::trNoop("录制画质");
constexpr const char* kResolutionTitle = shell::trNoop("录像分辨率");
constexpr const char* kFormatQuestion = shell::trNoop("格式化操作后，TF卡里的数据会被全部删除。");

QString primaryName() { return colourOf(currentTheme().primary).name(); }

// The object name lets style sheets and lookups find the label. It has no parent until a layout
// takes it.
QLabel* tfText(const QString& value, const char* name, int size = 14) {
  auto* label = new QLabel(value);
  label->setObjectName(QString::fromLatin1(name));
  label->setWordWrap(true);
  label->setStyleSheet(QStringLiteral("font-size: %1px;").arg(size));
  return label;
}

QWidget* headerCard(AppDeviceTfVideoLogic& logic) {
  auto* card = new QFrame;
  card->setObjectName(QStringLiteral("tfVideoHeader"));
  auto* column = new QVBoxLayout(card);
  auto* icon = tfText(QStringLiteral("\u25CF"), "tfVideoHeaderIcon", 44);
  // setStyleSheet replaces the sheet that tfText set, so the font size has to be repeated next to
  // the colour.
  icon->setStyleSheet(QStringLiteral("font-size: 44px; color: %1;").arg(primaryName()));
  column->addWidget(icon, 0, Qt::AlignHCenter);
  auto* title = tfText(shell::trKey(logic.state().isNvr() ? kNvrTitle : kCardTitle), "tfVideoTitle", 18);
  // tfText turns wrapping on; it is turned off here so that the centred title stays on one line.
  title->setWordWrap(false);
  column->addWidget(title, 0, Qt::AlignHCenter);
  auto* subtitle = tfText(shell::trKey("储存设备每一段珍贵录像"), "tfVideoSubtitle");
  subtitle->setWordWrap(false);
  column->addWidget(subtitle, 0, Qt::AlignHCenter);
  return card;
}

QWidget* statusRow(const std::shared_ptr<model::DeviceModel>& device) {
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("tfStatus"));
  auto* column = new QVBoxLayout(row);
  const auto view = tf_video::cardView(device->tfCardStatus.value(), device->sdtotal.value(), device->sdfree.value());
  // No view means the status has not been read yet. The row is still returned, empty, so the tab
  // keeps a widget in its place.
  if (!view) return row;
  auto* line = tfText(view->line, "tfStatusLine", 16);
  line->setAlignment(Qt::AlignCenter);
  column->addWidget(line);
  if (view->fill) {
    auto* bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("tfStatusBar"));
    // A range of 1000 gives the bar steps of a tenth of a percent: a fill of 0.75 becomes 750.
    bar->setRange(0, 1000);
    bar->setValue(static_cast<int>(*view->fill * 1000));
    bar->setTextVisible(false);
    bar->setFixedHeight(10);
    column->addWidget(bar);
  }
  if (view->scale) {
    auto* scale = new QHBoxLayout;
    for (const char* mark : {"0%", "25%", "50%", "75%", "100%"}) {
      scale->addWidget(tfText(QString::fromLatin1(mark), "tfStatusScale", 12));
      // A stretch after every mark but the last spreads the marks from the left edge to the right.
      // QByteArray compares the text; two char pointers would compare addresses.
      if (QByteArray(mark) != "100%") scale->addStretch(1);
    }
    column->addLayout(scale);
  }
  return row;
}

QWidget* resolutionRow(AppDeviceTfVideoLogic& logic, const std::shared_ptr<model::DeviceModel>& device) {
  const std::string language = tf_video::currentLanguage();
  // Only Chinese and English use the picture-quality title; other languages get the resolution
  // title.
  const bool shortTitle = language == "zh" || language == "en";
  Row row = tappableRow(QStringLiteral("tfResolution"), shell::trKey(shortTitle ? kQualityTitle : kResolutionTitle), {});
  const std::optional<int64_t> value = device->recordResolution.value();
  // An ellipsis stands for a value not known yet. It is read once here and nothing in this builder
  // listens, so a later value needs a new row.
  row.value->setText(value ? RecordResolutionLogic::getRecordResolutionName(*value) : QStringLiteral("…"));
  // The button itself is the context handed to the sheet, and it is also the connection's context,
  // so the handler goes away with it.
  QWidget* page = row.button;
  QObject::connect(row.button, &QPushButton::clicked, row.button, [&logic, page] {
    core::launch(logic.recordResolution().clickRecordResolution(page), "recording resolution");
  });
  return row.button;
}

QWidget* recordCellRow(AppDeviceTfVideoLogic& logic) {
  Row row = tappableRow(QStringLiteral("tfRecordCell"), shell::trKey("录像模式"), {});
  const std::optional<RecordType> type = logic.state().recordType.value();
  // As in the resolution row, an unknown type shows an ellipsis until the row is built again.
  row.value->setText(type ? RecordCellLogic::getName(*type) : QStringLiteral("…"));
  QWidget* page = row.button;
  QObject::connect(row.button, &QPushButton::clicked, row.button, [&logic, page] {
    core::launch(logic.recordCell().clickChangeRecordType(page), "recording type");
  });
  return row.button;
}

// The rows of a plan list, then its add row.
QWidget* planList(AppDeviceTfVideoLogic& logic, const std::shared_ptr<model::DeviceModel>& device, bool motion) {
  // One builder serves both plan kinds: motion selects the list, the object names, the extra note
  // and the logic part that the clicks call.
  auto* list = new QWidget;
  list->setObjectName(QString::fromLatin1(motion ? "tfMotionPlans" : "tfTimedPlans"));
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, 0, 0, 0);
  if (motion)
    column->addWidget(tfText(shell::trKey("摄像机在移动侦测区域内发现物体移动时，会实时抓取录像视频"), "tfMotionNote"));
  const auto& plans = motion ? device->actionRecordPlans.value() : device->actionCardRecordPlans.value();
  for (size_t i = 0; i < plans.size(); ++i) {
    // A null plan gets no row but still uses up its index. With a plan, a null and a plan, the
    // rows are tfPlanRow0 and tfPlanRow2, and the second one edits index 2, its true place in the
    // model's list.
    if (!plans[i]) continue;
    Row row = tappableRow(QStringLiteral("tfPlanRow%1").arg(i), MotionRecordPlanLogic::getTimeString(*plans[i]), {});
    // The weekdays scroll when they are wider than the row leaves them.
    auto* weeks = new QLabel(QString::fromStdString(plans[i]->shownWeeks()));
    weeks->setObjectName(QStringLiteral("rowValue"));
    // The name and style are copied from the label being replaced, while it still exists, so the
    // weekdays look like any other row value.
    weeks->setStyleSheet(row.value->styleSheet());
    auto* marquee = new TextMarquee(weeks, kWeekdayMarquee);
    marquee->setMinimumWidth(kWeekdayMinWidth);
    // Without an active window no upper limit is set. A window 600 wide leaves 410 for the
    // weekdays; one 200 wide would leave 10, so the minimum of 50 applies. The width is read once
    // and does not follow later resizing.
    if (const QWidget* window = QApplication::activeWindow())
      marquee->setMaximumWidth(std::max(kWeekdayMinWidth, window->width() - kWeekdayWidthReserve));
    // replaceWidget hands back the old layout item, which the caller must delete. That does not
    // delete the label, so the label needs its own delete next, and row.value must not be used
    // after it.
    delete row.button->layout()->replaceWidget(row.value, marquee);
    delete row.value;
    // The index is captured by value, because the handler runs long after the loop has ended.
    const int index = static_cast<int>(i);
    QObject::connect(row.button, &QPushButton::clicked, row.button, [&logic, motion, index] {
      if (motion) core::launch(logic.motionRecordPlan().editPlan(index), "motion recording plan");
      else core::launch(logic.recordPlan().editRecordPlan(index), "timed recording plan");
    });
    column->addWidget(row.button);
  }
  Row add = tappableRow(QString::fromLatin1(motion ? "tfAddMotionPlan" : "tfAddTimedPlan"), shell::trKey("添加定时计划"),
                        shell::trKey("若未添加计划，默认为24小时开启"));
  add.button->setStyleSheet(QStringLiteral("QLabel#rowTitle { color: %1; font-size: 17px; }").arg(primaryName()));
  // The count is fixed when the list is built, and null entries are part of it.
  const size_t count = plans.size();
  QWidget* page = add.button;
  QObject::connect(add.button, &QPushButton::clicked, add.button, [&logic, motion, count, page] {
    // With 20 entries the dialog still opens for the 21st; with 21 the click only shows the
    // message.
    if (count >= kPlanLimit) {
      widgets::showAppSnackBar(page, shell::trKey("最多只能添加21个定时计划"));
      return;
    }
    if (motion) core::launch(logic.motionRecordPlan().addPlan(), "motion recording plan");
    else core::launch(logic.recordPlan().addRecordPlan(), "timed recording plan");
  });
  column->addWidget(add.button);
  return list;
}

QWidget* smartModeRow(AppDeviceTfVideoLogic& logic, const std::shared_ptr<model::DeviceModel>& device) {
  RecordingModeLogic& mode = logic.recordingMode();
  // The getter holds the camera weakly and reports no value once the camera is gone.
  const std::weak_ptr<model::DeviceModel> weak = device;
  return switchRow(
      QStringLiteral("tfSmartMode"), shell::trKey("智能录像模式"), {},
      [weak]() -> std::optional<bool> {
        auto held = weak.lock();
        // Anything other than 1, an unset mode included, shows as off.
        return held ? std::optional<bool>(held->smartVideoRecordingMode.value() == 1) : std::nullopt;
      },
      [&mode] { return mode.setSmartVideoRecordingModeLoading.value(); },
      [device, &mode](QWidget* owner, std::function<void()> refresh) {
        // Both values are watched because the row shows the mode and whether a change is under
        // way. The listeners are registered with owner, the widget they refresh.
        device->smartVideoRecordingMode.listen(owner, [refresh](const auto&) { refresh(); });
        mode.setSmartVideoRecordingModeLoading.listen(owner, [refresh](const auto&) { refresh(); });
      },
      [&mode](bool on) { core::launch(mode.setSmartVideoRecordingModeSwich(on), "smart recording mode"); });
}

QWidget* soundRow(AppDeviceTfVideoLogic& logic, const std::shared_ptr<model::DeviceModel>& device) {
  RecordSoundLogic& sound = logic.recordSound();
  const std::weak_ptr<model::DeviceModel> weak = device;
  return switchRow(
      QStringLiteral("tfRecordSound"), shell::trKey("录制声音"), shell::trKey(kSoundHint),
      [weak]() -> std::optional<bool> {
        auto held = weak.lock();
        // An unset recordSound passes through as no value, so the switch can tell unknown from
        // off.
        return held ? held->recordSound.value() : std::nullopt;
      },
      [] { return false; },
      [device](QWidget* owner, std::function<void()> refresh) {
        device->recordSound.listen(owner, [refresh](const auto&) { refresh(); });
      },
      [weak, &sound](bool on) {
        // The order matters: setRecordSound takes no argument, so the new choice must be in the
        // model before the call is launched.
        if (auto held = weak.lock()) held->recordSound.set(on);
        core::launch(sound.setRecordSound(), "record sound");
      });
}

QWidget* formatRow(AppDeviceTfVideoLogic& logic, const std::shared_ptr<model::DeviceModel>& device) {
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("tfFormat"));
  auto* line = new QHBoxLayout(row);
  // While a format runs a busy indicator takes the button's place, so this row offers nothing to
  // press. The state is read only here, so the row has to be rebuilt when isFormating changes.
  if (logic.state().isFormating.value()) {
    row->setFixedHeight(60);
    auto* busy = new QProgressBar;
    busy->setObjectName(QStringLiteral("tfFormatBusy"));
    // An empty range turns a QProgressBar into a busy indicator without a percentage.
    busy->setRange(0, 0);
    busy->setFixedSize(30, 30);
    busy->setTextVisible(false);
    line->addWidget(busy, 0, Qt::AlignCenter);
    return row;
  }
  auto* button = new QPushButton(shell::trKey("格式化"));
  button->setObjectName(QStringLiteral("tfFormatButton"));
  button->setFixedHeight(40);
  button->setMinimumWidth(260);
  // Statuses "1", "2" and "3" enable the button; an unread status, a missing card or a running
  // format disables it.
  const bool enabled = tf_video::formatAllowed(device->tfCardStatus.value());
  button->setEnabled(enabled);
  QColor fill = colourOf(currentTheme().primary);
  QColor label(Qt::white);
  // The style sheet below sets fixed colours for every button state, so the disabled look has to
  // be made here by fading them.
  if (!enabled) {
    fill.setAlphaF(0.5);
    label.setAlphaF(0.7);
  }
  // HexArgb keeps the alpha set above; the default colour name would drop it and a disabled button
  // would look enabled.
  button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; font-size: 18px; border-radius: 20px; }")
                            .arg(fill.name(QColor::HexArgb), label.name(QColor::HexArgb)));
  QObject::connect(button, &QPushButton::clicked, button, [&logic, button] {
    // The coroutine lambda captures nothing and gets its values as parameters, which are kept in
    // the coroutine frame. Captures would live in the temporary lambda object, which is gone by
    // the time the dialog answers.
    core::launch(
        [](AppDeviceTfVideoLogic& logic, QPointer<QPushButton> button) -> QCoro::Task<void> {
          widgets::AlertDialogSpec spec;
          spec.title = shell::trKey(kFormatQuestion);
          spec.actions = {{shell::trKey("取消"), {}}, {shell::trKey("确定"), {}}};
          // Taken before the wait, because the tab may close while the question is open and logic
          // would then be a dangling reference.
          const QPointer<QObject> alive = &logic;
          const std::optional<int> answer = co_await widgets::showAlertDialog(button, std::move(spec));
          // Only 1, the second action, goes on to the format. Cancel is 0, and an empty answer
          // also differs from 1, so both stop here.
          if (!alive || answer != 1) co_return;
          co_await logic.tfFormat().tfFormat();
        }(logic, button),
        "TF card format");
  });
  line->addWidget(button, 0, Qt::AlignCenter);
  return row;
}

QWidget* nvrModeRow(AppDeviceTfVideoLogic& logic) {
  Row row = tappableRow(QStringLiteral("nvrRecordMode"), shell::trKey("录像模式"), {});
  const NvrVideoConfModel& conf = logic.state().nvrVideoConf.value();
  // There are three cases: no recMode yet shows an ellipsis, a known recordType shows its name,
  // and a recMode without a recordType leaves the value empty.
  if (!conf.recMode) row.value->setText(QStringLiteral("…"));
  else if (conf.recordType) row.value->setText(shell::trKey(nvr_record::rowOf(*conf.recordType).chinese));
  QWidget* page = row.button;
  QObject::connect(row.button, &QPushButton::clicked, row.button, [&logic, page] {
    core::launch(logic.nvr().goVideoSet(page), "NVR recording mode sheet");
  });
  return row.button;
}

QWidget* nvrSoundRow(AppDeviceTfVideoLogic& logic) {
  AppDeviceTfVideoState& state = logic.state();
  NvrRecordLogic& nvr = logic.nvr();
  return switchRow(
      QStringLiteral("nvrRecordSound"), shell::trKey("录制声音"), shell::trKey(kSoundHint),
      [&state]() -> std::optional<bool> {
        const std::optional<int64_t> audio = state.nvrVideoConf.value().audioEnable;
        // A setting not read yet must not look like a switched-off sound, so it gives no value
        // instead of false.
        if (!audio) return std::nullopt;
        return *audio == 1;
      },
      [&nvr] { return nvr.writing.value(); },
      [&state, &nvr](QWidget* owner, std::function<void()> refresh) {
        // The row follows the configuration for its position and the writing flag for its busy
        // state.
        state.nvrVideoConf.listen(owner, [refresh](const auto&) { refresh(); });
        nvr.writing.listen(owner, [refresh](const auto&) { refresh(); });
      },
      [&nvr](bool on) {
        // Only the sound is given a value, 1 for on and 0 for off; the first two arguments are
        // passed empty.
        core::launch(nvr.nvrRelayChnVideoPlanSet(std::nullopt, std::nullopt, on ? 1 : 0), "NVR record sound");
      });
}

}  // namespace
}  // namespace tf_video_rows

using namespace tf_video_rows;

// Maps a row to its builder. The result can be null, so the caller must check it before adding it
// to a layout.
QWidget* buildTfRow(TfRow row, AppDeviceTfVideoLogic& logic) {
  const std::shared_ptr<model::DeviceModel> device = logic.state().device();
  // Only the header can be built without a camera; the other builders may dereference device, so
  // they must not be reached with null. This matches tfVideoLayout, which lists just the header in
  // that case.
  if (!device && row != TfRow::header) return nullptr;
  switch (row) {
    case TfRow::header: return headerCard(logic);
    case TfRow::nvrRecordMode: return nvrModeRow(logic);
    case TfRow::nvrRecordSound: return nvrSoundRow(logic);
    case TfRow::tfStatus: return statusRow(device);
    case TfRow::resolution: return resolutionRow(logic, device);
    case TfRow::recordCell: return recordCellRow(logic);
    case TfRow::recordPlan: return planList(logic, device, false);
    case TfRow::motionRecordPlan: return planList(logic, device, true);
    case TfRow::allDayNote: return tfText(shell::trKey("24小时全天录像。"), "tfAllDayNote");
    case TfRow::planGap: return nullptr;
    case TfRow::smartMode: return smartModeRow(logic, device);
    case TfRow::recordSound: return soundRow(logic, device);
    case TfRow::tfFormat: return formatRow(logic, device);
    case TfRow::cardTips: return tfText(shell::trKey(kCardTips), "tfCardTips", 13);
  }
  // Reached only by a value outside the enum. With no default case, the compiler can warn when a
  // new TfRow is not handled above.
  return nullptr;
}

QWidget* buildFormatAnimation(AppDeviceTfVideoLogic& logic) {
  auto* panel = new QFrame;
  panel->setObjectName(QStringLiteral("tfFormatAnimation"));
  panel->setFixedHeight(kFormatAnimationHeight);
  // It lies over the column's rows: opaque, in the card colour.
  panel->setStyleSheet(QStringLiteral("QFrame#tfFormatAnimation { background: %1; }")
                           .arg(colourOf(currentTheme().cardColor).name()));
  auto* column = new QVBoxLayout(panel);
  const std::string language = tf_video::currentLanguage();
  column->addWidget(tfText(tf_video::joinedText(shell::trNoop("TF卡"), shell::trNoop("正在格式化"), language) +
                             QStringLiteral("..."),
                         "tfFormatLine", 16));
  auto* bar = new QProgressBar;
  bar->setObjectName(QStringLiteral("tfFormatProgress"));
  // formatProgress is already a percentage, so it goes into the bar unchanged.
  bar->setRange(0, 100);
  bar->setTextVisible(false);
  column->addWidget(bar);
  auto* percent = tfText({}, "tfFormatPercent", 14);
  column->addWidget(percent);
  AppDeviceTfVideoState& state = logic.state();
  // One handler serves two listeners with different value types, an int and a bool, hence the
  // generic parameter. It ignores what it is given and reads both values from the state, so either
  // change brings the whole panel up to date.
  const auto show = [panel, bar, percent, &state](const auto&) {
    bar->setValue(state.formatProgress.value());
    percent->setText(QString::number(state.formatProgress.value()) + QStringLiteral("%"));
    panel->setVisible(state.isFormating.value());
  };
  // Applies the current state at once, since a listener reports later changes; the 0 is a dummy
  // argument. A panel built while no format runs starts hidden.
  show(0);
  // The listeners are registered with the panel because the handler holds plain pointers to it and
  // its children.
  state.formatProgress.listen(panel, show);
  state.isFormating.listen(panel, show);
  return panel;
}

}  // namespace pages
