// The volume popups and the speed and resolution menus of a cell's control bar.
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/language_follower.h"
#include "translations/tr.h"
#include "video_grid/cell_overlay.h"
#include "video_grid/video_cell.h"
#include "video_grid/video_layout_manager.h"
#include "video_grid/volume_popup.h"

namespace video_grid {
namespace {
// Grace time between the pointer leaving a volume popup and its removal; coming back within it
// keeps the popup.
constexpr std::chrono::milliseconds kPopupClose{180};
}

// The window passed as overlay is the Qt parent and deletes the popup with itself, unless
// scheduleClose removes it earlier. The signals are connected last, so setting the start value
// emits nothing.
VolumePopup::VolumePopup(QWidget* overlay, int width, QColor accent, int value) : QFrame(overlay) {
  setObjectName(QStringLiteral("volumePopup"));
  setFixedSize(width, kHeight);
  setStyleSheet(QStringLiteral("#volumePopup { background: rgba(30,30,30,230); border-radius: 8px; }"
                               "QLabel { color: white; }"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(4, 10, 4, 8);
  slider_ = new QSlider(Qt::Vertical, this);
  // The range has to be set before the value: a new QSlider runs from 0 to 99 and would cut a
  // start value of 120 to 99.
  slider_->setRange(0, 150);
  slider_->setSingleStep(1);
  slider_->setFixedHeight(124);
  slider_->setValue(value);
  slider_->setStyleSheet(QStringLiteral("QSlider::sub-page:vertical { background: rgba(255,255,255,60); }"
                                        "QSlider::add-page:vertical { background: %1; }")
                             .arg(accent.name()));
  label_ = new QLabel(this);
  label_->setAlignment(Qt::AlignCenter);
  column->addWidget(slider_, 0, Qt::AlignHCenter);
  column->addWidget(label_);
  setValue(value);
  // The slider already holds v here, so setValue only rewrites the label. The signal also fires
  // when code moves the slider, so dragged does not prove a user action.
  connect(slider_, &QSlider::valueChanged, this, [this](int v) {
    setValue(v);
    emit dragged(v);
  });
  connect(slider_, &QSlider::sliderReleased, this, [this] { emit released(slider_->value()); });
}

// Takes any int: 170 puts the slider at 150 and the label at "150%". Moving the slider re-enters
// this method through valueChanged, and the comparison ends that second pass.
void VolumePopup::setValue(int value) {
  const int clamped = std::clamp(value, 0, 150);
  if (slider_->value() != clamped) slider_->setValue(clamped);
  label_->setText(QString::number(clamped) + QLatin1Char('%'));
}

void VolumePopup::enterEvent(QEnterEvent*) { emit hoverEntered(); }
void VolumePopup::leaveEvent(QEvent*) { emit hoverLeft(); }

// Opens the popup for the microphone or the sound button, or refreshes the one already open. Each
// side has its own value, timer and popup pointer in the shared state, so both can be open
// independently.
void CellOverlay::openVolumePopup(bool microphone) {
  VideoControlState& state = *cell_->state();
  const VideoGridConfig& config = cell_->grid()->config();
  OverlayButton* anchor = button(microphone ? ControlButton::talk : ControlButton::sound);
  QWidget* overlay = window();
  // Opening is refused when the button is missing or hidden, or when the cell is no longer
  // hovered. A refusal leaves a pending close running, because the timer is cancelled only further
  // down.
  if (anchor == nullptr || overlay == nullptr || !anchor->isVisible() || !state.isHovering.value()) return;
  // The microphone needs a change callback and no talk that is still being opened; sound needs
  // only listening to be enabled.
  if (microphone ? (state.isOpeningTalk.value() || !config.onAudioInputVolumeChange)
                 : !state.isListeningEnable.value()) {
    return;
  }
  core::TimerHandle& closeTimer = microphone ? state.audioInputVolumeCloseTimer : state.audioVolumeCloseTimer;
  closeTimer.cancel();
  core::Rx<int>& value = microphone ? state.audioInputVolume : state.audioVolume;
  const auto& getter = microphone ? config.getAudioInputVolume : config.getAudioVolume;
  // A getter that is not set or gives no value keeps the last known volume. The clamp matches the
  // slider's range, so an answer of 180 is stored as 150.
  const std::optional<int> asked = getter ? getter(cell_->textureId()) : std::nullopt;
  value.set(std::clamp(asked.value_or(value.value()), 0, 150));

  // The QPointer turns null when the popup is destroyed, for example with its window, so a stale
  // entry leads to a new popup instead of a dangling pointer.
  QPointer<QObject>& entry = microphone ? state.audioInputVolumeOverlayEntry : state.audioVolumeOverlayEntry;
  auto* popup = qobject_cast<VolumePopup*>(entry.data());
  const int popupWidth = volumePopupWidth(cellSizesOf(cell_->grid()->layout()).control);
  if (popup == nullptr) {
    popup = new VolumePopup(overlay, popupWidth, accent(), value.value());
    entry = popup;
    const int64_t textureId = cell_->textureId();
    // The popup belongs to the window and can outlive the cell. Its handlers therefore hold the
    // state weakly and do nothing once it is gone.
    const std::weak_ptr<VideoControlState> weak = cell_->sharedState();
    auto valueOf = [microphone](VideoControlState& s) -> core::Rx<int>& {
      return microphone ? s.audioInputVolume : s.audioVolume;
    };
    // Dragging changes only the shared value; the configured callback waits for the release and is
    // not called at every slider step.
    connect(popup, &VolumePopup::dragged, popup, [weak, valueOf](int v) {
      if (auto s = weak.lock()) valueOf(*s).set(std::clamp(v, 0, 150));
    });
    // Copied into the handler, so the popup does not depend on the config reference of this call.
    auto onChange = microphone ? config.onAudioInputVolumeChange : config.onAudioVolumeChange;
    connect(popup, &VolumePopup::released, popup, [weak, valueOf, onChange, textureId](int v) {
      auto s = weak.lock();
      if (!s) return;
      valueOf(*s).set(std::clamp(v, 0, 150));
      if (onChange) onChange(textureId, valueOf(*s).value());
    });
    connect(popup, &VolumePopup::hoverEntered, popup, [weak, microphone] {
      if (auto s = weak.lock()) (microphone ? s->audioInputVolumeCloseTimer : s->audioVolumeCloseTimer).cancel();
    });
    // The overlay is the context object here because the handler calls its method; Qt drops the
    // connection when the overlay is destroyed.
    connect(popup, &VolumePopup::hoverLeft, this, [this, microphone] { scheduleClose(microphone); });
  } else {
    popup->setValue(value.value());
  }
  // The popup is a child of the window, so the button's corner is converted to window coordinates
  // before the place is computed.
  const QPoint topLeft = anchor->mapTo(overlay, QPoint(0, 0));
  const PopupPlace place = volumePopupPlace(topLeft.x(), topLeft.y(), anchor->width(), anchor->height(),
                                            overlay->width(), overlay->height(), popupWidth);
  popup->move(static_cast<int>(std::lround(place.left)), static_cast<int>(std::lround(place.top)));
  popup->show();
  // A reused popup may lie below siblings that were raised since it was first shown.
  popup->raise();
}

// Restarts the close delay for one side. If the pointer leaves at 0 ms and returns at 100 ms,
// hoverEntered cancels the timer and the popup stays; otherwise it goes at 180 ms.
void CellOverlay::scheduleClose(bool microphone) {
  VideoControlState& state = *cell_->state();
  core::TimerHandle& closeTimer = microphone ? state.audioInputVolumeCloseTimer : state.audioVolumeCloseTimer;
  closeTimer.cancel();
  std::weak_ptr<VideoControlState> weak = cell_->sharedState();
  QPointer<QObject>& entry = microphone ? state.audioInputVolumeOverlayEntry : state.audioVolumeOverlayEntry;
  if (entry.isNull()) return;
  closeTimer = core::Clock::instance().singleShot(kPopupClose, entry.data(), [weak, microphone] {
    auto state = weak.lock();
    if (!state) return;
    QPointer<QObject>& open = microphone ? state->audioInputVolumeOverlayEntry : state->audioVolumeOverlayEntry;
    // deleteLater leaves the widget alive until the event loop runs again. Clearing the entry at
    // once makes an opening in between create a new popup instead of reusing the dying one.
    if (open) open->deleteLater();
    open.clear();
    (microphone ? state->audioInputVolumeCloseTimer : state->audioVolumeCloseTimer) = core::TimerHandle();
  });
}

namespace {

// A menu anchored at the button, its anchor's top raised by 150.
void popUpAt(QMenu* menu, QWidget* anchor) {
  // Each opening builds a new menu, so it has to delete itself on closing or menus would pile up
  // under the button.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setStyleSheet(QStringLiteral("QMenu { background: #2b2b2b; color: white; } QMenu::item { min-height: 36px; "
                                     "padding: 0 16px 0 8px; } QMenu::item:selected { background: #3c3c3c; }"));
  const QPoint at = anchor->mapToGlobal(QPoint(0, -150));
  // popup returns at once, unlike exec. The item handlers run after the calling method has ended
  // and must own what they capture.
  menu->popup(at);
  if (!menu->isVisible()) qDebug().noquote() << "菜单显示错误: " << "the menu could not be shown";
}

QString menuItemText(const QString& label, bool current) {
  return (current ? QStringLiteral("✓  ") : QStringLiteral("    ")) + label;
}

QAction* addMenuItem(QMenu* menu, const QString& label, bool current, const QColor& accent) {
  QAction* action = menu->addAction(menuItemText(label, current));
  QFont font = action->font();
  font.setBold(current);
  action->setFont(font);
  if (current) action->setData(accent);
  return action;
}

}  // namespace

void CellOverlay::showSpeedMenu() {
  OverlayButton* anchor = button(ControlButton::speed);
  if (anchor == nullptr) return;
  const VideoGridConfig& config = cell_->grid()->config();
  VideoControlState& state = *cell_->state();
  const int64_t textureId = cell_->textureId();
  // The callback's list replaces the defaults entirely, and its order is the menu's order.
  const std::vector<double> speeds =
      config.onSpeedListShowing ? config.onSpeedListShowing(textureId) : defaultSpeedOptions();
  auto* menu = new QMenu(anchor);
  for (double speed : speeds) {
    // Speeds are compared exactly. A state without a speed equals no entry, so nothing is ticked.
    QAction* item = addMenuItem(menu, speedMenuLabel(speed), state.playSpeed.value() == speed, accent());
    std::weak_ptr<VideoControlState> weak = cell_->sharedState();
    connect(item, &QAction::triggered, menu, [weak, speed, textureId, onChange = config.onSpeedChange] {
      // The state is updated before the callback, which can then already read the new speed from
      // it. The callback runs even if the state is gone.
      if (auto owned = weak.lock()) owned->playSpeed.set(speed);
      if (onChange) onChange(textureId, speed);
    });
  }
  popUpAt(menu, anchor);
}

void CellOverlay::showResolutionMenu() {
  OverlayButton* anchor = button(ControlButton::resolution);
  if (anchor == nullptr) return;
  const VideoGridConfig& config = cell_->grid()->config();
  VideoControlState& state = *cell_->state();
  const int64_t textureId = cell_->textureId();
  std::optional<std::vector<VideoResolutionLayout>> options;
  if (config.onResolutionOptions) options = config.onResolutionOptions(textureId, state);
  auto* menu = new QMenu(anchor);
  // The labels are read again when the language changes while the menu is open.
  std::vector<std::function<void()>> relabel;
  // Only a missing answer brings the defaults; an empty list from the callback is kept and gives
  // no entries.
  for (VideoResolutionLayout option : options.value_or(defaultResolutionOptions())) {
    std::weak_ptr<VideoControlState> weak = cell_->sharedState();
    // Builds the text anew on each call: the configured name if there is one, otherwise the
    // translated standard label. The state is passed to the name callback, so that callback is
    // skipped once the state is gone.
    const auto label = [weak, option, textureId, name = config.onResolutionDisplayName] {
      std::optional<QString> text;
      if (auto owned = weak.lock(); owned && name) text = name(textureId, *owned, option);
      return text.value_or(shell::trKey(resolutionLabelKey(option)));
    };
    const bool current = state.resolution.value() == option;
    QAction* item = addMenuItem(menu, label(), current, accent());
    // The item belongs to the menu and lives as long as it does. The tick keeps the choice made at
    // opening; a language change renews only the words.
    relabel.push_back([item, label, current] { item->setText(menuItemText(label(), current)); });
    connect(item, &QAction::triggered, menu, [weak, option, textureId, onChange = config.onResolutionChange] {
      if (auto owned = weak.lock()) owned->resolution.set(option);
      // The callback receives the enumerator's number, so reordering VideoResolutionLayout would
      // change what it gets.
      if (onChange) onChange(textureId, static_cast<int>(option));
    });
  }
  core::followLanguage(menu, [relabel = std::move(relabel)] {
    for (const auto& again : relabel) again();
  });
  popUpAt(menu, anchor);
}

}  // namespace video_grid
