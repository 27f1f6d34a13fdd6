/*
 * Shows the control panel of the selected device and keeps it in line with the shared page state.
 * ptzSectionFactsOf condenses that state into facts_, and rebuild makes the header and the resize
 * handle anew from it, while the body is replaced only when its tab type changes. Buttons and the
 * handle write to the state and never touch the layout directly; the listeners then bring the
 * change back. Most of them schedule a rebuild, but a new panel height only resizes the body,
 * which lets the handle survive its own drag.
 */
#include "pages/app_video_preview/views/right/ptz_section.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/facets/the_right_logic.h"
#include "pages/app_video_preview/views/ptz/preset_sheet.h"
#include "pages/app_video_preview/views/ptz/ptz_controls_tab.h"
#include "pages/app_video_preview/views/right/clock_height_animator.h"
#include "pages/common/coalesced_call.h"
#include "pages/app_video_preview/views/right/row_icons.h"
#include "pages/app_video_preview/views/right/row_text.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"

namespace pages {
namespace ptz_section {

// The selected look is fixed when the button is made, with a white icon on the primary colour, so
// a tab change becomes visible through the rebuild of the header. Buttons that aren't tabs switch
// checkable off again afterwards.
QToolButton* headerButton(const char* name, RowIcon icon, const QString& tooltip, bool selected) {
  const auto theme = widgets::currentTheme();
  const QColor primary = widgets::colourOf(theme.primary);
  auto* button = new QToolButton;
  button->setObjectName(QString::fromLatin1(name));
  button->setFixedSize(28, 28);
  button->setIconSize(QSize(18, 18));
  button->setIcon(rowIcon(icon, selected ? Qt::white : primary, 18));
  button->setToolTip(tooltip);
  button->setCheckable(true);
  button->setChecked(selected);
  button->setStyleSheet(selected ? QStringLiteral("QToolButton{border:none;border-radius:6px;background:%1;}").arg(primary.name())
                                 : QStringLiteral("QToolButton{border:none;border-radius:6px;}"));
  return button;
}

}  // namespace ptz_section

using namespace ptz_section;

// A negative lensIndex matters only for an NVR, where it means that no channel is selected.
bool PtzSectionFacts::shown() const { return present && reachable && !(nvrSelected && lensIndex < 0); }

// Without a selected entry the facts keep their defaults. The entry's device() may be null and is
// checked, which leaves the section unreachable and without a motor; ownDevice() is a reference
// and is used unchecked.
PtzSectionFacts ptzSectionFactsOf(const AppVideoPreviewState& state) {
  PtzSectionFacts facts;
  const auto& entry = state.deviceModel.value();
  if (!entry) return facts;
  facts.present = true;
  const std::shared_ptr<model::DeviceModel> device = entry->device();
  const model::DeviceModel& own = entry->ownDevice();
  if (device) {
    // Either sign is enough: a device reported online counts as reachable before it is connected.
    facts.reachable = device->connectState.value() == model::DeviceConnectState::connected ||
                      device->onLineStatus.value() == model::DeviceOnLineState::online;
    facts.hasMotor = device->haveMotor.value().value_or(false);
  }
  facts.nvrSelected = device && device->data && own.data && own.data->type() == "NVR";
  facts.multiLens = own.supportMultiMotor.value() == 6;
  // Clamped as a 64-bit value before the cast, so an odd id can't wrap around: 5 becomes 2 and -1
  // becomes 0. Devices without several lenses use 0.
  facts.lensIndex = facts.multiLens ? static_cast<int>(std::clamp<int64_t>(entry->currentMotorId.value(), 0, 2)) : 0;
  facts.secondaryLens = facts.multiLens && facts.lensIndex != 0;
  // The key is the entry's own id and not the channel's, so all channels of one NVR share a panel
  // height.
  facts.panelKey = own.id;
  const int channel = facts.nvrSelected ? state.realNVRCamera.value() : 0;
  facts.displayName = QString::fromStdString(entry->getName(channel));
  // An NVR shows the section only with a channel selected.
  if (facts.nvrSelected && state.realNVRCamera.value() == -1) facts.lensIndex = -1;
  return facts;
}

// Clamps on reading as well as on writing, so a height that came into the map some other way still
// ends up within the limits. An empty or unknown key gives the default.
double getPtzPanelHeight(const AppVideoPreviewState& state, const std::string& key) {
  if (key.empty()) return kPtzPanelDefaultHeight;
  const auto& heights = state.ptzPanelHeights.value();
  const auto it = heights.find(key);
  if (it == heights.end()) return kPtzPanelDefaultHeight;
  return std::clamp(it->second, kPtzPanelMinHeight, kPtzPanelMaxHeight);
}

// An empty key is ignored, so no height is stored while there is no device id. The update reaches
// updateBodyHeight through the listener on ptzPanelHeights.
void setPtzPanelHeight(AppVideoPreviewState& state, const std::string& key, double height) {
  if (key.empty()) return;
  state.ptzPanelHeights.update(
      [&](std::map<std::string, double>& heights) { heights[key] = std::clamp(height, kPtzPanelMinHeight, kPtzPanelMaxHeight); });
}

PtzSection::PtzSection(TheRightContext context, QWidget* parent)
    : QWidget(parent), context_(std::move(context)), layout_(new QVBoxLayout(this)), body_(new QWidget(this)),
      animator_(new ClockHeightAnimator(body_, kBodyAnimation)), rebuildCall_(new CoalescedCall(this, [this] { rebuild(); })) {
  setObjectName(QStringLiteral("ptzSection"));
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  body_->setObjectName(QStringLiteral("ptzBody"));
  body_->setFixedHeight(0);
  auto* bodyLayout = new QVBoxLayout(body_);
  bodyLayout->setContentsMargins(0, 15, 0, 0);
  // The body is the first item now, but rebuild inserts the header at 0 and the handle at 1, which
  // keeps it last.
  layout_->addWidget(body_);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

  // The state is required here and taken without a check, and the methods below rely on it too.
  AppVideoPreviewState& state = *context_.state;
  auto again = [this](auto&&) { scheduleRebuild(); };
  // The listeners have to move to the new entry, or later changes of its motor or connection would
  // go unnoticed.
  state.deviceModel.listen(this, [this](auto&&) {
    followSelection();
    scheduleRebuild();
  });
  state.realNVRCamera.listen(this, again);
  state.ptzPanelType.listen(this, again);
  state.isPtzPanelExpanded.listen(this, again);
  state.showPtzOverlayJoystick.listen(this, again);
  // No rebuild here: it would delete the handle while the mouse is still dragging it.
  state.ptzPanelHeights.listen(this, [this](auto&&) { updateBodyHeight(); });
  followSelection();
  rebuild();
}

void PtzSection::followSelection() {
  // Deleting the owner drops all listeners on the previous entry in one go. With no entry
  // selected, the new owner simply stays without any.
  delete selectionOwner_;
  selectionOwner_ = new QObject(this);
  const auto& entry = context_.state->deviceModel.value();
  if (!entry) return;
  auto again = [this](auto&&) { scheduleRebuild(); };
  entry->currentMotorId.listen(selectionOwner_, again);
  // Both pointers can name the same device, which is then listened to twice; the extra calls end
  // in the same coalesced rebuild.
  for (model::DeviceModel* device : {&entry->ownDevice(), entry->device().get()}) {
    if (!device) continue;
    device->connectState.listen(selectionOwner_, again);
    device->onLineStatus.listen(selectionOwner_, again);
    device->haveMotor.listen(selectionOwner_, again);
    device->name.listen(selectionOwner_, again);
  }
}

void PtzSection::scheduleRebuild() { rebuildCall_->schedule(); }

void PtzSection::rebuild() {
  AppVideoPreviewState& state = *context_.state;
  facts_ = ptzSectionFactsOf(state);
  // Tab resets come first.
  if (!facts_.present || !facts_.hasMotor) state.ptzPanelType.set(0);
  // The header offers no preset button for a secondary lens or without a motor, so type 1 would be
  // left with no tab to show it. With presets open on lens 0, a change to lens 1 falls back to
  // type 0 before header and body read it.
  if (facts_.secondaryLens && state.ptzPanelType.value() == 1) state.ptzPanelType.set(0);

  // Deleting a widget also takes it out of the layout. Clicks on header buttons arrive here
  // through rebuildCall_ and not by a direct call, as the clicked button is among the widgets
  // deleted.
  delete header_;
  header_ = nullptr;
  delete handle_;
  handle_ = nullptr;
  // The body content is kept while the section is hidden, so it is still there when the section
  // returns with the same tab.
  if (!facts_.shown()) {
    setVisible(false);
    setFixedHeight(0);
    return;
  }
  // setFixedHeight(0) had set both limits to 0, so both have to be lifted before the section can
  // take up space again.
  setMinimumHeight(0);
  setMaximumHeight(QWIDGETSIZE_MAX);
  setVisible(true);
  header_ = buildHeader();
  layout_->insertWidget(0, header_);
  if (state.isPtzPanelExpanded.value()) {
    handle_ = buildHandle();
    layout_->insertWidget(1, handle_);
  }
  // The content goes in before the height changes, so the body doesn't open empty.
  rebuildBody();
  updateBodyHeight();
}

QWidget* PtzSection::buildHeader() {
  AppVideoPreviewState& state = *context_.state;
  const auto theme = widgets::currentTheme();
  const QColor primary = widgets::colourOf(theme.primary);
  auto* bar = new QWidget;
  bar->setObjectName(QStringLiteral("ptzHeader"));
  bar->setAutoFillBackground(true);
  QPalette palette = bar->palette();
  palette.setColor(QPalette::Window, widgets::withOpacity(primary, 0.08));
  bar->setPalette(palette);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(10, 7, 6, 6);
  row->setSpacing(6);
  QLabel* title = rowLabel(shell::trKey("控制面板"), 14, primary, true);
  title->setObjectName(QStringLiteral("ptzTitle"));
  row->addWidget(title);
  QLabel* chip = rowLabel(facts_.displayName, 12, widgets::colourOf(theme.onSurface));
  chip->setObjectName(QStringLiteral("ptzNameChip"));
  auto* chipBox = new QWidget;
  chipBox->setObjectName(QStringLiteral("ptzChip"));
  // The #ptzChip selector keeps the background off the label inside, and HexArgb carries the 0.15
  // opacity, which the plain colour name would lose.
  chipBox->setStyleSheet(QStringLiteral("#ptzChip{background:%1;border-radius:10px;}")
                             .arg(widgets::withOpacity(primary, 0.15).name(QColor::HexArgb)));
  auto* chipLayout = new QHBoxLayout(chipBox);
  chipLayout->setContentsMargins(8, 2, 8, 2);
  chipLayout->addWidget(scrolling(chip, {}));
  row->addWidget(chipBox, 1);

  const int type = state.ptzPanelType.value();
  // Only sets state; the rebuild follows from the listeners. On a collapsed section, a click on
  // the current tab just expands it.
  auto openTab = [this](int tab) {
    context_.state->ptzPanelType.set(tab);
    if (!context_.state->isPtzPanelExpanded.value()) context_.state->isPtzPanelExpanded.set(true);
  };
  QToolButton* controls = headerButton("ptzControlsTab", RowIcon::cameraControl, shell::trKey("方向控制"), type == 0);
  connect(controls, &QToolButton::clicked, this, [openTab] { openTab(0); });
  row->addWidget(controls);
  if (facts_.hasMotor) {
    auto* overlay = new QCheckBox;
    overlay->setObjectName(QStringLiteral("ptzOverlaySwitch"));
    overlay->setToolTip(shell::trKey("画面云台摇杆(仅16画面布局及以下可见)"));
    // Set before the signal is connected, so showing the stored value doesn't call the logic on
    // every rebuild.
    overlay->setChecked(state.showPtzOverlayJoystick.value());
    connect(overlay, &QCheckBox::toggled, this, [logic = context_.logic](bool on) { logic->setPtzOverlayJoystickEnabled(on); });
    row->addWidget(overlay);
    QToolButton* keyboard = headerButton("ptzKeyboardButton", RowIcon::keyboard, shell::trKey("云台键盘控制"), false);
    keyboard->setCheckable(false);
    connect(keyboard, &QToolButton::clicked, this, [this] {
      // facts_ is read at the click and not when the button is made. Without a device id or an
      // opener the click does nothing.
      if (facts_.panelKey.empty() || !context_.openPtzKeyboard) return;
      context_.openPtzKeyboard(this, facts_.panelKey);
    });
    row->addWidget(keyboard);
  }
  if (facts_.hasMotor && !facts_.secondaryLens) {
    QToolButton* presets = headerButton("ptzPresetTab", RowIcon::settings, shell::trKey("预置位设置"), type == 1);
    connect(presets, &QToolButton::clicked, this, [openTab] { openTab(1); });
    row->addWidget(presets);
  } else {
    // Where the preset button is missing, a gap of 28 - 6 = 22 px stands before the collapse
    // button.
    row->addSpacing(28 - row->spacing());
  }
  const bool expanded = state.isPtzPanelExpanded.value();
  QToolButton* collapse = headerButton("ptzCollapse", expanded ? RowIcon::expandMore : RowIcon::expandLess,
                                       shell::trKey(expanded ? "收起" : "展开"), false);
  collapse->setCheckable(false);
  connect(collapse, &QToolButton::clicked, this,
          [this] { context_.state->isPtzPanelExpanded.set(!context_.state->isPtzPanelExpanded.value()); });
  row->addWidget(collapse);

  // The divider on top.
  auto* framed = new QWidget;
  framed->setObjectName(QStringLiteral("ptzHeaderFrame"));
  auto* column = new QVBoxLayout(framed);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* divider = new QWidget;
  divider->setFixedHeight(1);
  divider->setStyleSheet(QStringLiteral("background:%1;").arg(widgets::colourOf(theme.dividerColor).name(QColor::HexArgb)));
  column->addWidget(divider);
  column->addWidget(bar);
  return framed;
}

QWidget* PtzSection::buildHandle() {
  auto* handle = new QWidget;
  handle->setObjectName(QStringLiteral("ptzResizeHandle"));
  handle->setFixedHeight(8);
  handle->setToolTip(shell::trKey("拖动调整高度"));
  handle->setCursor(Qt::SizeVerCursor);
  auto* bar = new QWidget(handle);
  bar->setFixedSize(42, 3);
  bar->setStyleSheet(QStringLiteral("background:%1;border-radius:1px;")
                         .arg(widgets::withOpacity(widgets::colourOf(widgets::currentTheme().onSurface), 0.3)
                                  .name(QColor::HexArgb)));
  // Lets presses on the bar fall through to the handle, whose events are the ones eventFilter
  // watches.
  bar->setAttribute(Qt::WA_TransparentForMouseEvents);
  handle->installEventFilter(this);
  return handle;
}

bool PtzSection::eventFilter(QObject* watched, QEvent* event) {
  if (watched != handle_) return QWidget::eventFilter(watched, event);
  AppVideoPreviewState& state = *context_.state;
  switch (event->type()) {
    case QEvent::Resize:
      // Centres the 42 px bar: a handle 300 px wide puts it at x = 129. The 2 px from the top are
      // (8 - 3) / 2, rounded down.
      if (auto* bar = handle_->findChild<QWidget*>()) bar->move((handle_->width() - 42) / 2, 2);
      break;
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) break;
      // Global coordinates are needed because the handle itself moves as the body changes height,
      // which would distort local ones.
      dragStartY_ = mouse->globalPosition().toPoint().y();
      state.isPtzPanelResizing.set(true);
      return true;
    }
    case QEvent::MouseMove: {
      if (!state.isPtzPanelResizing.value()) break;
      const int y = static_cast<QMouseEvent*>(event)->globalPosition().toPoint().y();
      const int dy = y - dragStartY_;
      // Moves on with every event, so dy is the distance since the last one. From y 500 to 490, dy
      // is -10 and the body grows by 10 px. Movement past a limit is not saved up: turning back
      // changes the height at once.
      dragStartY_ = y;
      setPtzPanelHeight(state, facts_.panelKey, getPtzPanelHeight(state, facts_.panelKey) - dy);
      return true;
    }
    case QEvent::MouseButtonRelease:
    // Losing the mouse grab ends the resize too, or the flag would stay set without a release and
    // later height changes would jump.
    case QEvent::UngrabMouse:
      if (state.isPtzPanelResizing.value()) state.isPtzPanelResizing.set(false);
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

// While the handle is dragged the height jumps, so the body stays with the pointer; other changes
// are animated. A collapsed or hidden section aims for 0, and fractions of a pixel are cut off.
void PtzSection::updateBodyHeight() {
  const AppVideoPreviewState& state = *context_.state;
  const int target = state.isPtzPanelExpanded.value() && facts_.shown()
                         ? static_cast<int>(getPtzPanelHeight(state, facts_.panelKey))
                         : 0;
  if (state.isPtzPanelResizing.value()) {
    animator_->jumpTo(target);
  } else {
    animator_->animateTo(target);
  }
}

void PtzSection::rebuildBody() {
  const int type = context_.state->ptzPanelType.value();
  // The same tab keeps its content, and with it the scroll position, when a rebuild comes from a
  // name or connection change. The device isn't compared, so the content has to follow a new
  // selection by itself.
  if (bodyContent_ && bodyType_ == type) return;
  delete bodyContent_;
  bodyType_ = type;
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("ptzBodyScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The context's own builder is asked first, then the standard one for the tab, and an empty
  // named widget stands in if both give nothing. Any type other than 0 gets the preset sheet.
  QWidget* content = context_.buildPtzBody ? context_.buildPtzBody(type) : nullptr;
  if (!content) content = type == 0 ? buildPtzControlsTab(context_) : buildPresetSheet(context_);
  if (!content) {
    content = new QWidget;
    content->setObjectName(type == 0 ? QStringLiteral("ptzControlsBody") : QStringLiteral("ptzPresetBody"));
  }
  // The scroll area takes ownership, so deleting bodyContent_ at the next tab change deletes the
  // content as well.
  scroll->setWidget(content);
  bodyContent_ = scroll;
  body_->layout()->addWidget(scroll);
}

}  // namespace pages
