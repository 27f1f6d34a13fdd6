/*
 * Turns the live page's selection into a column of control rows and sends the user's input back to
 * the device. Changes of the watched properties schedule rebuild(), which derives the facts once
 * and creates all rows anew from them. Clicks and slider releases call the controller or launch
 * coroutines, whose property writes lead to the next rebuild. The coroutines share ownership of
 * the selected entry, while the controller is held only by QPointer and tested before use. The
 * slider's draft value lives on the entry, so it outlasts the widgets of a single build.
 */
#include "pages/app_video_preview/views/ptz/ptz_controls_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/coro.h"
#include "core/service_locator.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_logic.h"
#include "pages/app_video_preview/views/ptz/control_joystick.h"
#include "pages/common/coalesced_call.h"
#include "pages/app_video_preview/views/right/row_text.h"
#include "pages/app_video_preview/views/right/the_right_context.h"
#include "pages/chrome/theme_access.h"
#include "translations/tr.h"
#include "widgets/device_list/views/loading_animations.h"
#include "widgets/device_list/views/view_assets.h"

namespace pages {
namespace ptz_controls_tab {

using DesktopPtr = std::shared_ptr<model::DeviceDesktop>;

constexpr int kRowGap = 12;
constexpr int kLabelColumn = 72;
constexpr int kLabelGap = 8;
constexpr int kMaxInner = 620;
constexpr int kLensColumnHeight = 176;
constexpr int kEmptyBand = 80;
constexpr double kJoystickBaseWindowHeight = 568;

// One labelled row: a right-aligned label column of 72, a gap of 8, the control centred
// in the rest; side margins 26 (16 below a width of 260), the inner width at most 620.
class AlignedControlRow final : public QWidget {
 public:
  // Both the control and the label become children of the row, so deleting the row deletes them
  // too. The minimum height comes from the taller of the two, and sizeHint() reports that same
  // height.
  AlignedControlRow(QWidget* control, const QString& label) : control_(control) {
    label_ = rowLabel(label, 12, widgets::withOpacity(colourOf(currentTheme().onSurface), 0.8));
    label_->setParent(this);
    label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    control_->setParent(this);
    setMinimumHeight(std::max(control_->sizeHint().height(), label_->sizeHint().height()));
  }
  QSize sizeHint() const override { return {260, minimumHeight()}; }

 protected:
  void resizeEvent(QResizeEvent*) override {
    const int w = width();
    // At a width of 320 the side margin is 26, the inner width 268 and the area for the control
    // 188. A control 184 wide then starts at 26 + 72 + 8 + 2 = 108. At 700 the inner width is held
    // at 620, which leaves 40 on the left.
    const int side = w >= 260 ? 26 : 16;
    const int inner = std::clamp(w - 2 * side, 0, kMaxInner);
    const int left = (w - inner) / 2;
    // On a very narrow row the label column and gap use up the inner width. The floor of 0 keeps
    // the control's width from going negative.
    const int area = std::max(inner - kLabelColumn - kLabelGap, 0);
    label_->setText(label_->fontMetrics().elidedText(label_->text(), Qt::ElideRight, kLabelColumn));
    label_->setGeometry(left, 0, kLabelColumn, height());
    const QSize hint = control_->sizeHint();
    const int cw = std::min(hint.width(), area);
    control_->setGeometry(left + kLabelColumn + kLabelGap + (area - cw) / 2, (height() - hint.height()) / 2, cw,
                          hint.height());
  }

 private:
  QWidget* control_;
  QLabel* label_;
};

QWidget* alignedControlRow(QWidget* control, const QString& label) { return new AlignedControlRow(control, label); }

// A compact glyph button; without an action it is shown disabled.
QToolButton* stepIconButton(const QString& glyph, std::function<void()> action, const QString& tooltip = {}) {
  auto* button = new QToolButton;
  button->setText(glyph);
  button->setToolTip(tooltip);
  button->setAutoRaise(true);
  button->setStyleSheet(QStringLiteral("QToolButton{padding:0;min-width:0;min-height:0;font-size:16px;}"));
  // The action has to be tested here, before the connect below moves it away.
  button->setEnabled(static_cast<bool>(action));
  if (action) QObject::connect(button, &QToolButton::clicked, button, std::move(action));
  return button;
}

// Minus in 32, the middle element centred in 120, plus in 32.
QWidget* stepControlGroup(std::function<void()> minus, std::function<void()> plus, QWidget* middle = nullptr) {
  auto* group = new QWidget;
  auto* row = new QHBoxLayout(group);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  QToolButton* less = stepIconButton(QStringLiteral("−"), std::move(minus));
  less->setObjectName(QStringLiteral("ptzStepMinus"));
  less->setFixedWidth(32);
  row->addWidget(less);
  auto* slot = new QWidget;
  // The slot keeps its width even when it is empty, so minus and plus stay in place as the middle
  // element comes and goes.
  slot->setFixedWidth(120);
  auto* slotLayout = new QHBoxLayout(slot);
  slotLayout->setContentsMargins(0, 0, 0, 0);
  if (middle != nullptr) slotLayout->addWidget(middle, 0, Qt::AlignCenter);
  row->addWidget(slot);
  QToolButton* more = stepIconButton(QStringLiteral("+"), std::move(plus));
  more->setObjectName(QStringLiteral("ptzStepPlus"));
  more->setFixedWidth(32);
  row->addWidget(more);
  return group;
}

// An outlined choice; the chosen one has the primary fill at 12 %, border and bold text.
QToolButton* outlinedChoice(const QString& text, bool marked, QSize minimum) {
  const auto theme = currentTheme();
  const QColor primary = colourOf(theme.primary);
  auto* button = new QToolButton;
  button->setText(text);
  button->setMinimumSize(minimum);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // HexArgb keeps the alpha of the translucent colours; the plain name() would drop it and make
  // the fill opaque.
  button->setStyleSheet(
      marked ? QStringLiteral("QToolButton{background:%1;border:1px solid %2;border-radius:6px;color:%2;"
                              "font-size:12px;font-weight:600;padding:0 8px;}")
                   .arg(widgets::withOpacity(primary, 0.12).name(QColor::HexArgb), primary.name())
             : QStringLiteral("QToolButton{background:transparent;border:1px solid %1;border-radius:6px;color:%2;"
                              "font-size:12px;font-weight:400;padding:0 8px;}")
                   .arg(colourOf(theme.dividerColor).name(QColor::HexArgb), colourOf(theme.onSurface).name()));
  return button;
}

// Stops all movement of the old lens before the selection changes. The old id is read first, then
// keyboard and overlay control are cancelled, and the new id is set only after the awaited stop
// has finished.
QCoro::Task<void> switchLens(QPointer<AppVideoPreviewLogic> controller, DesktopPtr entry, int lens) {
  const int old = static_cast<int>(entry->currentMotorId.value());
  controller->cancelPtzKeyboardControl();
  controller->cancelPtzOverlayControl();
  co_await controller->right().stopPtzMovementBeforeSwitchMotor(old);
  // The page may have closed during the await. The entry is still alive through its shared
  // pointer, but the switch is dropped.
  if (!controller) co_return;
  entry->currentMotorId.set(lens);
}

// Marks the chosen lens as loading, sends the command and stores the new lens only on success. A
// missing provider, a missing device, a refusal and an exception all leave the previous choice
// marked.
QCoro::Task<void> switchManualZoom(DesktopPtr entry, std::shared_ptr<model::DeviceModel> device, int lens) {
  entry->currentZoomTypeLoading.set(lens);
  bool ok = false;
  if (auto* settings = core::tryFind<model::IDeviceSettingProvider>(); settings && device) {
    try {
      ok = co_await settings->changeCameraLensManualZoom(device, lens);
    } catch (...) {
      ok = false;
    }
  }
  entry->currentZoomTypeLoading.set(std::nullopt);
  if (ok) entry->currentZoomType.set(lens);
}

QCoro::Task<void> applyOpticalZoom(DesktopPtr entry, std::shared_ptr<model::DeviceModel> device, int target) {
  entry->opticalZoomLoading.set(true);
  // The destructor ends the loading state and drops the draft on each way out: the early return, a
  // failed command, an exception and success. On success this happens after CurZoomMultiple has
  // been set, so the slider goes from the draft to the confirmed value; otherwise it falls back to
  // the earlier one.
  struct Done {
    DesktopPtr entry;
    ~Done() {
      entry->opticalZoomLoading.set(false);
      entry->opticalZoomDraft.set(std::nullopt);
    }
  } done{entry};
  auto* settings = core::tryFind<model::IDeviceSettingProvider>();
  if (settings == nullptr) co_return;
  const auto result = co_await settings->multipleZoomCmd(device, target);
  // A missing result counts as a failure.
  if (result.value_or(false)) device->CurZoomMultiple.set(target);
}

}  // namespace ptz_controls_tab

using namespace ptz_controls_tab;

PtzControlsTab::PtzControlsTab(AppVideoPreviewLogic& controller, QWidget* parent)
    : QWidget(parent), controller_(controller), rebuildCall_(new CoalescedCall(this, [this] { rebuild(); })) {
  setObjectName(QStringLiteral("ptzControlsBody"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  AppVideoPreviewState& state = controller.state();
  // A new selection brings new property objects, so the listeners are moved to it before the
  // rebuild is scheduled.
  state.deviceModel.listen(this, [this](auto&&) {
    followSelection();
    rebuildCall_->schedule();
  });
  state.realNVRCamera.listen(this, [this](auto&&) { rebuildCall_->schedule(); });
  followSelection();
  // The first build is done directly, so the tab has its rows as soon as it is constructed.
  rebuild();
}

void PtzControlsTab::followSelection() {
  // The listeners below are tied to this object, so replacing it detaches the tab from the
  // previous selection. Without a selection the new owner stays empty.
  delete selectionOwner_;
  selectionOwner_ = new QObject(this);
  const auto& entry = controller_.state().deviceModel.value();
  if (!entry) return;
  // Rebuilding deletes the buttons and the slider, so a change only schedules it. Several
  // properties may also change in one action.
  const auto again = [this](auto&&) { rebuildCall_->schedule(); };
  entry->currentMotorId.listen(selectionOwner_, again);
  entry->currentZoomType.listen(selectionOwner_, again);
  entry->currentZoomTypeLoading.listen(selectionOwner_, again);
  entry->opticalZoomLoading.listen(selectionOwner_, again);
  // Channels 0, 2 and 3 belong to lenses 0, 1 and 2, and the last one is that of the NVR camera.
  // If it equals one of the others, the same level is merely listened to twice.
  for (int channel : {0, 2, 3, static_cast<int>(controller_.state().realNVRCamera.value())}) {
    if (auto level = entry->ensureZoom(channel)) level->listen(selectionOwner_, again);
  }
  // The entry's own device is always there, while device() can be null and is then skipped.
  for (model::DeviceModel* device : {&entry->ownDevice(), entry->device().get()}) {
    if (device == nullptr) continue;
    device->haveMotor.listen(selectionOwner_, again);
    device->supportManualZoom.listen(selectionOwner_, again);
    device->support_focus.listen(selectionOwner_, again);
    device->MaxZoomMultiple.listen(selectionOwner_, again);
    device->CurZoomMultiple.listen(selectionOwner_, again);
    device->currentSystemVer.listen(selectionOwner_, again);
  }
}

void PtzControlsTab::rebuild() {
  // Deleting the container removes all rows and their connections at once, and takes it out of the
  // layout. On the first build the pointer is null, which delete accepts.
  delete rows_;
  // The build functions below read facts_, so it has to be refreshed before any of them runs.
  facts_ = ptzControlsFactsOf(controller_.state());
  rows_ = new QWidget(this);
  auto* column = new QVBoxLayout(rows_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kRowGap);
  column->addWidget(buildJoystickRow());
  column->addWidget(buildDigitalZoomRow());
  // The shared pointer is copied because the click handlers keep it: they act on the entry their
  // row was built for, even if the selection has moved on.
  const auto entry = controller_.state().deviceModel.value();
  const auto device = entry ? entry->device() : nullptr;
  if (device) {
    QPointer<AppVideoPreviewLogic> controller = &controller_;
    if (showsManualZoomRow(*device, facts_.secondaryLens))
      column->addWidget(alignedControlRow(buildManualZoomSelector(), shell::trKey("远近焦")));
    if (showsFocusRow(*device, facts_.secondaryLens)) {
      column->addWidget(alignedControlRow(
          stepControlGroup([controller, entry] { if (controller) controller->right().guangXueMutiZoomFocus(-1, entry); },
                           [controller, entry] { if (controller) controller->right().guangXueMutiZoomFocus(1, entry); }),
          shell::trKey("对焦控制")));
    }
    if (showsOpticalStepRow(*device, facts_.secondaryLens)) {
      column->addWidget(alignedControlRow(
          stepControlGroup([controller, entry] { if (controller) controller->right().guangXueMutiZoom(-1, entry); },
                           [controller, entry] { if (controller) controller->right().guangXueMutiZoom(1, entry); }),
          shell::trKey("光学变倍")));
    }
    if (showsOpticalSliderRow(*device, facts_.secondaryLens))
      column->addWidget(alignedControlRow(buildOpticalSlider(), shell::trKey("光学变焦")));
  }
  // The stretch takes up the spare height and keeps the rows together at the top.
  column->addStretch(1);
  layout()->addWidget(rows_);
}

QWidget* PtzControlsTab::buildJoystickRow() {
  const auto entry = controller_.state().deviceModel.value();
  const auto device = entry ? entry->device() : nullptr;
  // An unknown motor state counts as no motor, so the empty band shows until the property says
  // otherwise.
  if (!device || !device->haveMotor.value().value_or(false)) {
    auto* band = new QWidget;
    band->setObjectName(QStringLiteral("ptzNoJoystickBand"));
    band->setFixedHeight(kEmptyBand);
    return band;
  }
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("ptzJoystickRow"));
  auto* outer = new QVBoxLayout(box);
  outer->setContentsMargins(0, 0, 0, 16);
  auto* row = new QHBoxLayout;
  row->setSpacing(16);
  row->addStretch(1);
  const QWidget* top = window();
  // A tab without a parent is its own window(), and its height says nothing about the page. The
  // base height is used then, as in the first build of a tab from buildPtzControlsTab().
  const double windowHeight = top != nullptr && top != this && top->height() > 0 ? top->height() : kJoystickBaseWindowHeight;
  row->addWidget(new ControlJoystick(controller_, facts_.lensIndex, windowHeight));
  if (facts_.multiLens) {
    auto* lenses = new QWidget;
    lenses->setObjectName(QStringLiteral("ptzLensColumn"));
    lenses->setFixedHeight(kLensColumnHeight);
    auto* column = new QVBoxLayout(lenses);
    column->setContentsMargins(0, 0, 0, 0);
    QPointer<AppVideoPreviewLogic> controller = &controller_;
    for (int lens = 0; lens < 3; ++lens) {
      QToolButton* button = outlinedChoice(buildFiveDMotorLabel(lens), lens == facts_.lensIndex, QSize(0, 30));
      button->setObjectName(QStringLiteral("ptzLens%1").arg(lens));
      connect(button, &QToolButton::clicked, this, [controller, entry, lens] {
        // The current lens is read at the time of the click, not of the build. Clicking the lens
        // already in use therefore does not interrupt its movement.
        if (!controller || !entry || entry->currentMotorId.value() == lens) return;
        core::launch(switchLens(controller, entry, lens), "PTZ lens switch");
      });
      column->addWidget(button);
    }
    row->addWidget(lenses);
  }
  row->addStretch(1);
  outer->addLayout(row);
  return box;
}

QWidget* PtzControlsTab::buildDigitalZoomRow() {
  QPointer<AppVideoPreviewLogic> controller = &controller_;
  const auto key = facts_.zoomKey;
  const auto level = facts_.zoomLevel;
  const int channel = facts_.zoomChannel;
  // Makes the action for one target level. Key and channel are copied, so the click goes to the
  // device and channel this row was built for.
  const auto setLevel = [controller, key, channel](int64_t to) {
    return [controller, key, channel, to] {
      if (controller && key) core::launch(controller->recording().digitalZoom(*key, static_cast<int>(to), channel), "digital zoom");
    };
  };
  std::function<void()> minus, plus;
  QWidget* restore = nullptr;
  // At level 0 only plus works and leads to 1. At level 4 minus leads to 3, restore to 0 and plus
  // to 5. At level 10 plus is disabled. With no key or no known level, both step buttons are
  // disabled and restore is absent.
  if (key && level && *level >= 1) {
    minus = setLevel(*level - 1);
    restore = stepIconButton(QStringLiteral("⟲"), setLevel(0), shell::trKey("复原"));
    restore->setObjectName(QStringLiteral("ptzZoomRestore"));
  }
  if (key && level && *level >= 0 && *level <= kDigitalZoomMax - 1) plus = setLevel(*level + 1);
  QWidget* group = stepControlGroup(std::move(minus), std::move(plus), restore);
  group->setObjectName(QStringLiteral("ptzDigitalZoom"));
  return alignedControlRow(group, shell::trKey("缩放控制"));
}

QWidget* PtzControlsTab::buildManualZoomSelector() {
  const auto entry = controller_.state().deviceModel.value();
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("ptzManualZoom"));
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  const char* labels[] = {"近焦", "远焦"};
  // The index is also the lens number: it is compared with the entry's zoom type and sent with the
  // command, so the order of the labels matters.
  for (int lens = 0; lens < 2; ++lens) {
    const bool marked = entry && entry->currentZoomType.value() == lens;
    const bool loading = entry && entry->currentZoomTypeLoading.value() == lens;
    QToolButton* button = outlinedChoice(loading ? QString() : shell::trKey(labels[lens]), marked, QSize(48, 30));
    button->setObjectName(QStringLiteral("ptzManualZoom%1").arg(lens));
    if (loading) {
      button->setEnabled(false);
      auto* spinner = new widgets::ProgressSpinner(14, button);
      // Centres the spinner of 14 in the button's minimum size of 48 by 30: (48 - 14) / 2 = 17 and
      // (30 - 14) / 2 = 8.
      spinner->move(17, 8);
    }
    connect(button, &QToolButton::clicked, this, [entry, lens] {
      if (!entry) return;
      core::launch(switchManualZoom(entry, entry->device(), lens), "manual lens zoom");
    });
    row->addWidget(button);
  }
  return box;
}

QWidget* PtzControlsTab::buildOpticalSlider() {
  const auto theme = currentTheme();
  const QColor primary = colourOf(theme.primary);
  const QColor small = colourOf(theme.onSurface);
  const auto entry = controller_.state().deviceModel.value();
  const auto device = entry ? entry->device() : nullptr;
  // The draft takes part in the range, so a rebuild while the command is running still shows the
  // value the user picked.
  const OpticalZoomRange range =
      opticalZoomRange(device ? device->MaxZoomMultiple.value() : std::nullopt,
                       device ? device->CurZoomMultiple.value() : std::nullopt,
                       entry ? entry->opticalZoomDraft.value() : std::nullopt);
  const bool loading = entry && entry->opticalZoomLoading.value();

  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("ptzOpticalZoom"));
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  row->addWidget(rowLabel(QStringLiteral("1x"), 12, widgets::withOpacity(small, 0.7)));
  auto* sliderColumn = new QWidget;
  auto* column = new QVBoxLayout(sliderColumn);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  auto* slider = new QSlider(Qt::Horizontal);
  slider->setObjectName(QStringLiteral("ptzOpticalSlider"));
  // The range is set first, because setValue() clamps to the range in force.
  slider->setRange(1, range.max);
  slider->setValue(range.shown);
  // Disabled while a command is running, so a second drag cannot start another one.
  slider->setEnabled(!loading);
  slider->setMinimumWidth(120);
  slider->setStyleSheet(QStringLiteral("QSlider::groove:horizontal{height:3px;background:%1;}"
                                       "QSlider::sub-page:horizontal{background:%2;}"
                                       "QSlider::handle:horizontal{background:%2;width:12px;margin:-5px 0;"
                                       "border-radius:6px;}")
                            .arg(widgets::withOpacity(colourOf(theme.dividerColor), 0.4).name(QColor::HexArgb), primary.name()));
  column->addWidget(slider);
  auto* ticks = new QHBoxLayout;
  ticks->setContentsMargins(0, 0, 0, 0);
  // A stretch between neighbours, but none after the last, spreads the numbers from end to end; a
  // maximum of 4 gives four labels and three stretches.
  for (int value = 1; value <= range.max; ++value) {
    const bool shown = value == range.shown;
    QLabel* tick = rowLabel(QString::number(value), 10, shown ? primary : widgets::withOpacity(small, 0.6), shown);
    ticks->addWidget(tick, 0, Qt::AlignCenter);
    if (value < range.max) ticks->addStretch(1);
  }
  column->addLayout(ticks);
  row->addWidget(sliderColumn, 1);
  auto* end = new QWidget;
  end->setFixedWidth(48);
  auto* endLayout = new QHBoxLayout(end);
  endLayout->setContentsMargins(0, 0, 0, 0);
  // Stays null while the spinner takes its place, which is why the handler of sliderMoved tests
  // it.
  QLabel* value = nullptr;
  if (loading) {
    endLayout->addWidget(new widgets::ProgressSpinner(16), 0, Qt::AlignRight | Qt::AlignVCenter);
  } else {
    value = rowLabel(QStringLiteral("%1x").arg(range.shown), 12, primary, true);
    value->setObjectName(QStringLiteral("ptzOpticalValue"));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    endLayout->addWidget(value);
  }
  row->addWidget(end);

  // sliderMoved comes only from dragging, not from the setValue() above. followSelection() does
  // not listen to the draft, so a drag does not rebuild the tab and delete the slider under the
  // pointer; the label is therefore updated here by hand.
  connect(slider, &QSlider::sliderMoved, this, [entry, value](int to) {
    if (entry) entry->opticalZoomDraft.set(to);
    if (value) value->setText(QStringLiteral("%1x").arg(to));
  });
  const int max = range.max;
  // The command is sent on release, so one drag causes one command and not one for each value
  // passed.
  connect(slider, &QSlider::sliderReleased, this, [entry, slider, max] {
    if (!entry) return;
    const auto device = entry->device();
    if (!device || !core::tryFind<model::IDeviceSettingProvider>()) {
      // Nothing can be sent, so the draft is dropped and the next build shows the device's current
      // value again.
      entry->opticalZoomDraft.set(std::nullopt);
      return;
    }
    core::launch(applyOpticalZoom(entry, device, std::clamp(slider->value(), 1, max)), "optical zoom");
  });
  return box;
}

QWidget* buildPtzControlsTab(const TheRightContext& context) {
  // The comparison by address accepts only the panel logic that belongs to the registered
  // controller; with no controller registered the result is null as well. The new widget has no
  // parent, so the caller has to place it.
  auto* controller = core::Locator::global().tryFind<AppVideoPreviewLogic>(AppVideoPreviewState::kTypeName);
  // Only the live page's own device-list panel has PTZ controls.
  return controller != nullptr && context.logic == &controller->right() ? new PtzControlsTab(*controller) : nullptr;
}

}  // namespace pages
