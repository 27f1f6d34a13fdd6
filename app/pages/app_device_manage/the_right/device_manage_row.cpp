/*
 * Draws the management list's rows: a device row holds a tile and, for an NVR, an animated column
 * of channel rows. Tiles and channel rows are not patched in place; listeners on the model, the
 * entry and the shared state replace them with new widgets made from current values. Clicks go to
 * TheRightLogic as a selection, and the changed state comes back through those listeners. A click
 * can therefore replace the very widget it came from, which is why old widgets are released with
 * deleteLater() and why the menu code depends on its order of steps.
 */
#include "pages/app_device_manage/the_right/device_manage_row.h"

#include <QEnterEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/coro.h"
#include "core/language_follower.h"
#include "core/service_locator.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_manage/device_setting_delete.h"
#include "pages/app_device_manage/the_right/firmware_upgrade_mask.h"
#include "pages/app_device_manage/the_right/the_right_logic.h"
#include "pages/app_video_preview/views/right/clock_height_animator.h"
#include "pages/app_video_preview/views/right/device_row_rules.h"
#include "pages/app_video_preview/views/right/progress_ring.h"
#include "pages/app_video_preview/views/right/row_icons.h"
#include "pages/app_video_preview/views/right/row_text.h"
#include "stores/device_manager.h"
#include "translations/tr.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/device_list/views/device_network_mode_icon.h"
#include "widgets/device_list/views/list_battery.h"
#include "widgets/device_list/views/nvr_host_avatar.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/management/app_device_manage_state.h"

namespace pages::app_device_manage {
namespace device_manage_row {
namespace {

constexpr int kAvatar = 40;
constexpr int kRadius = 8;
constexpr int kChannelHeight = 64;
constexpr int kChannelThumbWidth = 72;
constexpr int kChannelThumbHeight = 44;
constexpr int kIdSize = 14;
constexpr int kChipSize = 12;
// The part of the row's usable width the status chip may take when chip and id do not fit side by
// side.
constexpr double kChipShare = 0.45;
// These names are stored as the menu actions' data and identify an action whatever language its
// text is in.
constexpr const char* kRemoveDevice = "removeDevice";
constexpr const char* kCopyId = "copyId";
constexpr const char* kDeleteDevice = "deleteDevice";

// The colours are read from the current theme at each call, so a repaint or rebuild after a theme
// change picks up the new ones.
QColor onSurface() { return widgets::colourOf(widgets::currentTheme().onSurface); }
QColor dimmed() { return widgets::withOpacity(onSurface(), 0.55); }
QColor cardColour() { return widgets::colourOf(widgets::currentTheme().cardColor); }
QColor primary() { return widgets::colourOf(widgets::currentTheme().primary); }

// The round avatar in the status colour with its icon in white.
class StatusAvatar final : public QWidget {
 public:
  StatusAvatar(QColor colour, RowIcon icon) : colour_(colour), icon_(icon) { setFixedSize(kAvatar, kAvatar); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour_);
    painter.drawEllipse(rect());
    // Rendered for the widget's pixel ratio, so the icon stays sharp on scaled screens.
    const QPixmap glyph = rowIconPixmap(icon_, Qt::white, 22, devicePixelRatioF());
    painter.drawPixmap(QRect((width() - 22) / 2, (height() - 22) / 2, 22, 22), glyph);
  }

 private:
  QColor colour_;
  RowIcon icon_;
};

// The status text on a faint tint of its colour, cut to its width.
class StatusChip final : public QWidget {
 public:
  StatusChip(QString text, QColor colour, int maxWidth) : text_(std::move(text)), colour_(colour) {
    setObjectName(QStringLiteral("statusChip"));
    QFont font = this->font();
    font.setPixelSize(kChipSize);
    setFont(font);
    // The 14 pixels are the chip's side padding; paintEvent() takes the same 14 off before it cuts
    // the text.
    const int wanted = QFontMetrics(font).horizontalAdvance(text_) + 14;
    // A 40 pixel text wants 54. With a maxWidth of 30 the chip is 30 wide, and with 10 it is 24,
    // the least it can shrink to for such a text. The tooltip holds the full text for a chip that
    // is cut.
    setFixedSize(std::min(wanted, std::max(24, maxWidth)), 20);
    setToolTip(text_);
  }
  const QString& text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(widgets::withOpacity(colour_, 0.12));
    painter.drawRoundedRect(rect(), 4, 4);
    painter.setPen(colour_);
    const QString shown = fontMetrics().elidedText(text_, Qt::ElideRight, width() - 14);
    painter.drawText(rect(), Qt::AlignCenter, shown);
  }

 private:
  QString text_;
  QColor colour_;
};

// Two heads: the device is shared with the user.
class SharedMark final : public QWidget {
 public:
  SharedMark() { setFixedSize(16, 14); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dimmed());
    painter.drawEllipse(QRect(2, 1, 5, 5));
    painter.drawEllipse(QRect(9, 1, 5, 5));
    painter.drawRoundedRect(QRect(0, 7, 8, 6), 3, 3);
    painter.drawRoundedRect(QRect(8, 7, 8, 6), 3, 3);
  }
};

QToolButton* iconButton(RowIcon icon, const QString& tooltip, const char* name) {
  auto* button = new QToolButton;
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoRaise(true);
  button->setIcon(rowIcon(icon, onSurface(), 20));
  button->setIconSize(QSize(20, 20));
  button->setToolTip(tooltip);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

// Lists the channels the store holds for this NVR, in the store's order. Objects that are not a
// DeviceModel and channels in the state none are left out, so an id unknown to the store gives an
// empty list.
std::vector<std::shared_ptr<model::DeviceModel>> shownChannels(const std::string& nvrId) {
  std::vector<std::shared_ptr<model::DeviceModel>> shown;
  const auto* held = stores::DeviceManager::getInstance().deviceModels(nvrId);
  if (!held) return shown;
  for (const auto& channel : *held) {
    auto model = std::dynamic_pointer_cast<model::DeviceModel>(channel);
    if (model && model->connectState.value() != model::DeviceConnectState::none) shown.push_back(model);
  }
  return shown;
}

}  // namespace
}  // namespace device_manage_row

using namespace device_manage_row;

// ---- device row ----

DeviceManageRow::DeviceManageRow(TheRightLogic& logic, std::shared_ptr<model::DeviceDesktop> entry, int index,
                                 QWidget* parent)
    : QWidget(parent), logic_(logic), entry_(std::move(entry)), model_(entry_->ownDeviceModel()), index_(index),
      layout_(new QVBoxLayout(this)), channels_(new QWidget) {
  // Named by the device, so that a test finds a device's row where it is now.
  setObjectName(QStringLiteral("deviceManageRow_") + QString::fromStdString(model_->id));
  // Set before the tile and the channels are built, since both read it. A model without data
  // counts as not an NVR.
  entry_->isNvr = model_->data && model_->data->type() == "NVR";
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  channels_->setObjectName(QStringLiteral("channelRows"));
  new QVBoxLayout(channels_);
  channels_->layout()->setContentsMargins(0, 0, 0, 0);
  channels_->layout()->setSpacing(0);
  // Starting at zero lets the first set of channel rows open with the same animation as a later
  // unfolding.
  channels_->setFixedHeight(0);
  channel_height_ = new ClockHeightAnimator(channels_, kChannelAnimation);
  layout_->addWidget(channels_);
  mask_ = new FirmwareUpgradeMask(model_, this);
  // rebuildTile() raises the mask and rebuildChannels() asks the animator for its target, so both
  // objects have to exist by now.
  rebuildTile();
  rebuildChannels();
  listenToValues();
  widgets::followTheme(this);
  // The rows' texts are translated while the widgets are built, so a language change needs new
  // widgets.
  core::rebuildAfterLanguageChange(this, [this] {
    rebuildTile();
    rebuildChannels();
  });
}

DeviceManageRow::~DeviceManageRow() = default;

// Selection goes by the position this row was created with, not by the device.
bool DeviceManageRow::isSelected() const { return logic_.fetchSelected(index_); }

void DeviceManageRow::listenToValues() {
  const auto tile = [this](const auto&) { rebuildTile(); };
  listeners_.push_back(model_->connectState.listen(tile));
  listeners_.push_back(model_->onLineStatus.listen(tile));
  listeners_.push_back(model_->name.listen(tile));
  listeners_.push_back(model_->isSharedDevice.listen(tile));
  // The name's weight and the frame depend on the selection; rebuildTile() renews the first and
  // its closing update() repaints the second.
  listeners_.push_back(logic_.state().deviceModel.listen(tile));
  listeners_.push_back(logic_.state().deleteFlag.listen(tile));
  listeners_.push_back(entry_->deviceManageSelectedNvrChannel.listen([this](const auto&) {
    rebuildTile();
    rebuildChannels();
  }));
  listeners_.push_back(model_->isNvrRelayFold.listen([this](const auto&) {
    rebuildTile();
    rebuildChannels();
  }));
  // A second listener on the same value: the first renews the tile, this one the channels.
  listeners_.push_back(model_->connectState.listen([this](const auto&) { rebuildChannels(); }));
}

// Builds a complete new tile from current values and then puts it in the old one's place. The
// tile's height is fixed, so the rows below do not move.
void DeviceManageRow::rebuildTile() {
  const bool selected = isSelected();
  auto* logicList = logic_.deviceLogic();
  // The list logic may be absent; the plain offline text then takes the place of its state text.
  const QString unreachable =
      logicList ? QString::fromStdString(logicList->getStateStr(*model_)) : shell::trKey("离线");
  const DeviceRowLook look = deviceRowLookOf(*model_, false, unreachable);
  const QColor colour = rowStateColour(look.kind);
  // A reachable device shows the camera icon even if it also counts as connecting; the hourglass
  // comes second.
  const RowIcon icon = look.reachable    ? RowIcon::cameraControl
                       : look.connecting ? RowIcon::hourglass
                                         : RowIcon::videoCameraOff;
  const bool shared = model_->isSharedDevice.value().value_or(false);

  auto* tile = new QWidget;
  tile->setObjectName(QStringLiteral("deviceTile"));
  tile->setFixedHeight(kTileHeight);
  tile->installEventFilter(this);
  auto* row = new QHBoxLayout(tile);
  row->setContentsMargins(12, 8, 6, 8);
  row->setSpacing(10);

  auto* leading = new QWidget;
  leading->setFixedSize(kAvatar, kAvatar);
  QWidget* avatar = entry_->isNvr ? static_cast<QWidget*>(new widgets::NvrHostAvatar(model_, kAvatar))
                                  : new StatusAvatar(colour, icon);
  avatar->setParent(leading);
  // The ring is created after the avatar under the same parent, so it lies on top of it.
  if (look.connecting) {
    auto* ring = new ProgressRing(kAvatar, 2, colour, Qt::transparent, leading);
    ring->setObjectName(QStringLiteral("connectingRing"));
  }
  row->addWidget(leading);

  auto* column = new QVBoxLayout;
  column->setSpacing(4);
  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(4);
  auto* name = rowLabel(QString::fromStdString(model_->name.value()), 15, onSurface(), selected);
  name->setObjectName(QStringLiteral("deviceName"));
  name->setMinimumWidth(20);
  // With the Ignored policy a long name does not widen the row; the label takes the width that is
  // left, down to the 20 pixels set above.
  name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  titleRow->addWidget(name, 1);
  if (shared) titleRow->addWidget(new SharedMark);
  column->addLayout(titleRow);

  auto* subtitle = new QHBoxLayout;
  subtitle->setSpacing(4);
  const QString id = QString::fromStdString(model_->id);
  QFont idFont = font();
  idFont.setPixelSize(kIdSize);
  QFont chipFont = font();
  chipFont.setPixelSize(kChipSize);
  const int idWidth = QFontMetrics(idFont).horizontalAdvance(id);
  const int chipText = QFontMetrics(chipFont).horizontalAdvance(look.stateText);
  // A narrow row, or one not yet laid out, counts as 300 wide, so rowWidth is at least 150.
  const int rowWidth = std::max(width(), 300) - 150;
  // With an id of 120 and a status of 40 pixels, 194 are needed. At a rowWidth of 150 the chip is
  // limited to 67, which is 45 %; at 250 both fit and the chip gets its full 54.
  const int chipMax = idWidth + chipText + 20 + 14 > rowWidth ? int(rowWidth * kChipShare) : chipText + 14;
  subtitle->addWidget(new StatusChip(look.stateText, colour, chipMax));
  subtitle->addWidget(new widgets::DeviceNetworkModeIcon(model_, {entry_->isNvr, 18, {}, true, true}));
  subtitle->addWidget(new widgets::ListBattery(model_));
  subtitle->addSpacing(8);
  auto* idLabel = rowLabel(id, kIdSize, dimmed());
  idLabel->setObjectName(QStringLiteral("deviceId"));
  idLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  idLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  subtitle->addWidget(idLabel, 1);
  column->addLayout(subtitle);
  row->addLayout(column, 1);

  // These pointed into the old tile. They are reset because the new tile has either the spinner or
  // the buttons, and openMenu() tests menu_button_ for null.
  menu_button_ = nullptr;
  fold_button_ = nullptr;
  spinner_ = nullptr;
  // Online but not yet connected: the spinner takes the place of the buttons, so neither the menu
  // nor folding is offered meanwhile. A device shared with the user keeps its buttons.
  if (!look.connected && model_->onLineStatus.value() == model::DeviceOnLineState::online && !shared) {
    spinner_ = new ProgressRing(24, 2, colour);
    spinner_->setObjectName(QStringLiteral("connectingSpinner"));
    row->addWidget(spinner_);
  } else {
    if (entry_->isNvr) {
      const bool folded = model_->isNvrRelayFold.value();
      fold_button_ = iconButton(folded ? RowIcon::expandMore : RowIcon::expandLess,
                                folded ? shell::trKey("展开设备列表") : shell::trKey("折叠设备列表"), "foldButton");
      // The click just reports to the logic; a change of isNvrRelayFold comes back through its
      // listener and renews the tile with the other arrow.
      connect(fold_button_, &QToolButton::clicked, this, [this] { logic_.expandedToggledNvrDevice(entry_); });
      row->addWidget(fold_button_);
    }
    menu_button_ = iconButton(RowIcon::moreVertical, shell::trKey("显示菜单"), "menuButton");
    connect(menu_button_, &QToolButton::clicked, this, [this] { openMenu(); });
    row->addWidget(menu_button_);
  }

  if (tile_) {
    delete layout_->replaceWidget(tile_, tile);  // the old tile's layout item is ours to free
    tile_->hide();
    // The rebuild may have been started by the old tile's own button or mouse event. Deleting it
    // at once would destroy an object whose handler is still running.
    tile_->deleteLater();
  } else {
    // On the first build channels_ is already in the layout; index 0 puts the tile above it.
    layout_->insertWidget(0, tile);
  }
  tile_ = tile;
  // A newly added child lies above its older siblings, so the mask has to be lifted over the new
  // tile.
  mask_->raise();
  update();
}

void DeviceManageRow::rebuildChannels() {
  auto* list = static_cast<QVBoxLayout*>(channels_->layout());
  // takeAt() hands over the layout item but does not delete its widget, so both are released here.
  // The widgets go through deleteLater() because a click in one of these rows can lead to this
  // rebuild.
  while (QLayoutItem* item = list->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
  // Folding removes the rows at once and the animator then closes the empty space.
  const bool unfolded = entry_->isNvr && !model_->isNvrRelayFold.value();
  int height = 0;
  if (unfolded) {
    for (const auto& channel : shownChannels(model_->id)) {
      list->addWidget(new ManageChannelRow(logic_, entry_, index_, channel));
      // Three channels give a target of 192 pixels; a folded NVR or another kind of device gives
      // 0.
      height += kChannelHeight;
    }
  }
  // Compared with the animation's target and not its present height, so a rebuild in the middle of
  // an animation does not start it again.
  if (channel_height_->targetHeight() != height) channel_height_->animateTo(height);
}

QMenu* DeviceManageRow::buildMenu() {
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("deviceMenu"));
  const bool shared = model_->isSharedDevice.value().value_or(false);
  QAction* remove = menu->addAction(QString());
  // The key is chosen now, but translated inside the callback, so an open menu follows a language
  // change.
  core::followLanguage(menu, [remove, key = shared ? shell::trNoop("解除共享") : shell::trNoop("删除设备")] {
    remove->setText(shell::trKey(key));
  });
  remove->setData(QString::fromLatin1(kRemoveDevice));
  // No entry for the id means no deletion is running, and the action stays enabled.
  const bool* running = logic_.state().deleteFlag.find(model_->id);
  remove->setEnabled(!(running && *running));
  // The menu can stay open for long; the guarded pointer turns the action into a no-op if the
  // logic has gone by then.
  QPointer<TheRightLogic> logic(&logic_);
  connect(remove, &QAction::triggered, this, [logic] {
    if (logic) core::launch(logic->deleteClick(), "deleting a device");
  });
  return menu;
}

void DeviceManageRow::openMenu() {
  // The selection rebuilds the tile and its button: the place is taken first.
  const QPoint at = menu_button_ ? menu_button_->mapToGlobal(QPoint(0, menu_button_->height())) : QCursor::pos();
  // The menu's delete action passes no device to deleteClick(), so this row is made the selection
  // before the menu appears.
  core::launch(logic_.onDeviceSelected(entry_, index_), "device-management selection");
  // The menu's parent is the row and not the tile, so it survives the tile being replaced by the
  // selection.
  QMenu* menu = buildMenu();
  // popup() returns at once, so the menu lives on the heap and is freed when it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(at);
}

// Tells a click from a long press on the tile: a press starts a timer, and the release selects the
// device unless the timer has already fired and copied the id.
bool DeviceManageRow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tile_) {
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      // Cleared at each left press, so an earlier long press does not swallow this click.
      long_pressed_ = false;
      long_press_ = core::Clock::instance().singleShot(kLongPress, this, [this] {
        long_pressed_ = true;
        logic_.copyDeviceId(QString::fromStdString(model_->id));
      });
      return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      // Without this a short click would still copy the id once the time is up.
      long_press_.cancel();
      if (!long_pressed_) core::launch(logic_.onDeviceSelected(entry_, index_), "device-management selection");
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void DeviceManageRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool selected = isSelected();
  // The 2 pixel frame is centred on this edge; the inset of 1 keeps its outer half inside the
  // widget.
  const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -1);
  painter.setPen(selected ? QPen(primary(), 2) : Qt::NoPen);
  painter.setBrush(cardColour());
  painter.drawRoundedRect(card, kRadius, kRadius);
  // A channel value of -1 means the NVR itself is selected, so its tile is tinted. With a channel
  // chosen, that channel's row paints the mark. The tint lies beneath the tile, as a parent paints
  // before its children.
  if (selected && entry_->isNvr && entry_->deviceManageSelectedNvrChannel.value() == -1 && tile_) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(158, 158, 158, 77));
    painter.drawRoundedRect(QRectF(tile_->geometry()).adjusted(2, 2, -2, 0), kRadius, kRadius);
  }
}

// ---- channel row ----

ManageChannelRow::ManageChannelRow(TheRightLogic& logic, std::shared_ptr<model::DeviceDesktop> entry, int index,
                                   std::shared_ptr<model::DeviceModel> channel, QWidget* parent)
    : QWidget(parent), logic_(logic), entry_(std::move(entry)), index_(index), channel_(std::move(channel)) {
  setObjectName(QStringLiteral("channelRow"));
  setFixedHeight(kChannelHeight);
  setCursor(Qt::PointingHandCursor);
  // The look is read once. The title and status texts do not change afterwards; new values appear
  // when the device row builds its channel rows again.
  const ChannelRowLook look = channelRowLookOf(*channel_, entry_->ownDevice());
  channel_number_ = look.channel;
  id_text_ = look.idText;
  offline_ = look.offline;

  auto* row = new QHBoxLayout(this);
  // Leaves the first 94 pixels (12 + 72 + 10) free for the thumbnail, which paintEvent() draws and
  // no child widget holds.
  row->setContentsMargins(12 + kChannelThumbWidth + 10, 4, 6, 4);
  row->setSpacing(8);
  auto* column = new QVBoxLayout;
  column->setSpacing(1);
  // The entry names the channels its slots hold; the others by their own model.
  const bool slotted = channel_number_ >= 0 && static_cast<size_t>(channel_number_) < entry_->nvrList.size() &&
                       entry_->nvrList[static_cast<size_t>(channel_number_)];
  // Channel numbers start at 0 and are shown from 1 with two digits: channel 0 named "Door" reads
  // "01-Door".
  const QString title = slotted ? QString::fromStdString(entry_->getName(channel_number_))
                                : QStringLiteral("%1-%2")
                                      .arg(channel_number_ + 1, 2, 10, QLatin1Char('0'))
                                      .arg(QString::fromStdString(channel_->name.value()));
  auto* name = rowLabel(title, 13, onSurface());
  name->setObjectName(QStringLiteral("channelName"));
  name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  column->addWidget(name);
  // A channel without an id gets no line for it, and its menu's copy action is disabled.
  if (!id_text_.empty()) {
    auto* id = rowLabel(QString::fromStdString(id_text_), 12, dimmed());
    id->setObjectName(QStringLiteral("channelId"));
    column->addWidget(id);
  }
  auto* statusRow = new QHBoxLayout;
  statusRow->setSpacing(4);
  auto* status = rowLabel(look.statusText, 12, dimmed());
  status->setObjectName(QStringLiteral("channelStatus"));
  statusRow->addWidget(status);
  if (!offline_) {
    statusRow->addWidget(new widgets::DeviceNetworkModeIcon(channel_, {false, 16, {}, true, true}));
    statusRow->addWidget(new widgets::ListBattery(channel_));
  }
  statusRow->addStretch(1);
  column->addLayout(statusRow);
  row->addLayout(column, 1);
  menu_button_ = iconButton(RowIcon::moreVertical, shell::trKey("显示菜单"), "channelMenuButton");
  connect(menu_button_, &QToolButton::clicked, this, [this] {
    // The selection builds the channel rows again: the menu is built and placed first,
    // and outlives this row.
    const QPoint at = menu_button_->mapToGlobal(QPoint(0, menu_button_->height()));
    QMenu* menu = buildMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    select();
    menu->popup(at);
  });
  row->addWidget(menu_button_);
}

void ManageChannelRow::select() {
  // The channel's number and model are passed as well, which a device row's selection leaves out.
  core::launch(logic_.onDeviceSelected(entry_, index_, channel_number_, channel_), "device-management selection");
}

QMenu* ManageChannelRow::buildMenu() {
  // Created without a parent, so the removal of this row does not take the menu with it. The
  // caller has to see to its release and does so with WA_DeleteOnClose.
  auto* menu = new QMenu;
  menu->setObjectName(QStringLiteral("channelMenu"));
  QAction* copy = menu->addAction(rowIcon(RowIcon::copy, onSurface(), 16), QString());
  copy->setData(QString::fromLatin1(kCopyId));
  copy->setEnabled(!id_text_.empty());
  QPointer<TheRightLogic> logic(&logic_);
  // The connection's context is the menu and the id is copied, so nothing here refers back to a
  // row that may be gone.
  connect(copy, &QAction::triggered, menu, [logic, id = QString::fromStdString(id_text_)] {
    if (logic) logic->copyDeviceId(id);
  });
  QAction* remove = menu->addAction(menu->style()->standardIcon(QStyle::SP_TrashIcon), QString());
  core::followLanguage(menu, [copy, remove] {
    copy->setText(shell::trKey("复制ID"));
    remove->setText(shell::trKey("删除"));
  });
  remove->setData(QString::fromLatin1(kDeleteDevice));
  // Looked up when the menu is built, so an open menu keeps this state even if the settings
  // controller comes or goes meanwhile.
  const bool reachable =
      core::tryFind<AppDeviceSettingDelete>(AppDeviceSettingDelete::kTag) != nullptr;
  remove->setEnabled(!offline_ && reachable);
  // The controller is looked up again at the click, because it may have gone since the menu was
  // opened; then nothing happens.
  connect(remove, &QAction::triggered, menu, [] {
    if (auto* settings = core::tryFind<AppDeviceSettingDelete>(AppDeviceSettingDelete::kTag))
      core::launch(settings->deleteClick(), "deleting an NVR channel");
  });
  return menu;
}

void ManageChannelRow::mouseReleaseEvent(QMouseEvent* event) {
  // Selecting may replace this row during the call; the deferred deletion keeps it valid for the
  // base class call that follows.
  if (event->button() == Qt::LeftButton) select();
  QWidget::mouseReleaseEvent(event);
}

void ManageChannelRow::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QWidget::enterEvent(event);
}

void ManageChannelRow::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QWidget::leaveEvent(event);
}

void ManageChannelRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The selected channel's tint takes precedence, so hovering over it changes nothing.
  if (entry_->deviceManageSelectedNvrChannel.value() == channel_number_) {
    painter.fillRect(rect(), QColor(158, 158, 158, 90));
  } else if (hovered_) {
    painter.fillRect(rect(), widgets::withOpacity(onSurface(), 0.05));
  }
  painter.setPen(widgets::withOpacity(onSurface(), 0.08));
  painter.drawLine(rect().bottomLeft(), rect().bottomRight());
  // Centred in the row's height: (64 - 44) / 2 leaves 10 pixels above the picture.
  const QRect thumb(12, (height() - kChannelThumbHeight) / 2, kChannelThumbWidth, kChannelThumbHeight);
  QPixmap picture;
  // The file is looked up at each repaint, so a picture written later shows up the next time the
  // row is painted.
  if (const auto& file = channel_->backgroundImage.value(); file && QFileInfo::exists(QString::fromStdString(*file)))
    picture.load(QString::fromStdString(*file));
  // Covers a missing path, a missing file and a file that cannot be read as a picture alike: a
  // dark tile with a camera icon is drawn.
  if (picture.isNull()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x37, 0x47, 0x4F));
    painter.drawRoundedRect(thumb, 4, 4);
    painter.drawPixmap(thumb.center() - QPoint(10, 10), rowIconPixmap(RowIcon::videoCamera, QColor(255, 255, 255, 110), 20));
  } else {
    painter.drawPixmap(thumb, picture);
  }
}

}  // namespace pages::app_device_manage
