/*
 * Builds and paints the pieces of a device card for the replay lists. A caller makes the avatar,
 * the title column and the trailing part separately, then swapInCard joins them in a new card that
 * takes the old one's place. The pieces are fixed when built: a change of selection, status or
 * cover is shown by building a card again, not by updating this one. The avatar and title column
 * are made without a parent and belong to the card once its layout takes them.
 */
#include "pages/common/replay_row_parts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/layout_swap.h"
#include "pages/app_video_preview/views/right/live_cover_picture.h"
#include "pages/app_video_preview/views/right/progress_ring.h"
#include "pages/app_video_preview/views/right/row_icons.h"
#include "pages/app_video_preview/views/right/row_text.h"
#include "pages/home/tab_icons.h"
#include "translations/tr.h"
#include "widgets/device_list/views/device_network_mode_icon.h"
#include "widgets/device_list/views/list_battery.h"
#include "widgets/device_list/views/nvr_host_avatar.h"
#include "widgets/device_list/views/view_assets.h"

namespace pages::replay_row {

void RowCard::paintEvent(QPaintEvent*) {
  const auto theme = widgets::currentTheme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The top and sides keep 1 px for the outer half of the 2 px frame; the bottom keeps 4 px when
  // selected and 2 px otherwise, which leaves room for the shadow.
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1 - (selected_ ? 3 : 1));
  const int depth = selected_ ? 4 : 1;
  painter.setPen(Qt::NoPen);
  // The shadow is a stack of faint shapes, each 0.6 px lower than the one before: four when
  // selected, reaching 2.4 px down, and one otherwise. The card is painted last and covers all but
  // their lower edges.
  for (int i = depth; i > 0; --i) {
    painter.setBrush(QColor(0, 0, 0, 12));
    painter.drawRoundedRect(box.translated(0, i * 0.6), 8, 8);
  }
  painter.setBrush(widgets::colourOf(theme.cardColor));
  painter.setPen(selected_ ? QPen(widgets::colourOf(theme.primary), 2) : Qt::NoPen);
  painter.drawRoundedRect(box, 8, 8);
}

void AvatarDisc::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(online_ ? kOnline : kGrey);
  // The disc fills 40 px of a 42 px widget; the spare 2 px let the colour dot stick out at the
  // lower right.
  painter.drawEllipse(QRectF(0, 0, kAvatar, kAvatar));
}

void ColourDot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::white, 1.5));
  painter.setBrush(colour_);
  // Inset by half the 1.5 px pen, so the white rim is not cut off at the widget's edge.
  painter.drawEllipse(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
}

QToolButton* menuButton(QWidget* parent, const QString& objectName, std::function<QMenu*()> build) {
  auto* button = new QToolButton(parent);
  button->setObjectName(objectName);
  button->setFixedSize(30, 30);
  button->setAutoRaise(true);
  button->setIcon(rowIcon(RowIcon::moreVertical, widgets::colourOf(widgets::currentTheme().onSurface), 20));
  button->setToolTip(shell::trKey("显示菜单"));
  // The menu is built at each click, so it reflects the state of that moment; a null menu means
  // nothing opens.
  QObject::connect(button, &QToolButton::clicked, button, [button, build = std::move(build)] {
    QMenu* menu = build();
    if (!menu) return;
    // Each click makes a new menu, so without this the closed ones would pile up under their
    // parent.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
  });
  return button;
}

QWidget* busyRing(QWidget* parent, const QString& objectName) {
  auto* holder = new QWidget(parent);
  // The same 30 px square as the menu button, so the row does not shift when one replaces the
  // other; the 24 px ring sits 3 px in from each side.
  holder->setFixedSize(30, 30);
  auto* ring = new ProgressRing(24, 2, kOnline, Qt::transparent, holder);
  ring->setObjectName(objectName);
  ring->move(3, 3);
  return holder;
}

// Only the two palette roles set here change; the rest of the check box's palette is kept.
void tintCheck(QCheckBox* check, const QColor& colour) {
  QPalette palette = check->palette();
  palette.setColor(QPalette::Highlight, colour);
  palette.setColor(QPalette::Base, colour);
  check->setPalette(palette);
}

QWidget* swapInCard(QBoxLayout& layout, QWidget* old, QWidget* owner, const QString& prefix, bool selected,
                    QWidget* avatar, QWidget* title, QWidget* trailing) {
  auto* card = new RowCard(selected, owner);
  card->setObjectName(prefix + QStringLiteral("DeviceRowCard"));
  auto* tile = new QHBoxLayout(card);
  // The bottom margin grows by the same 3 or 1 px that the card's painting leaves free there, so
  // the content stays centred in the painted box and not in the whole widget.
  tile->setContentsMargins(12, 8, 8, 8 + (selected ? 3 : 1));
  tile->setSpacing(0);
  tile->addWidget(avatar, 0, Qt::AlignVCenter);
  tile->addSpacing(12);
  // The title alone stretches, so it takes the width that the avatar and the trailing part leave.
  tile->addWidget(title, 1);
  tile->addSpacing(4);
  tile->addWidget(trailing, 0, Qt::AlignVCenter);
  core::swapIntoLayout(layout, old, card, core::OldWidget::deleteLater, 0);
  return card;
}

QWidget* avatar(const AvatarLook& look, LiveCoverPicture** cover) {
  *cover = nullptr;
  // The cover, ring and dot become children of the disc in that order, and later children lie on
  // top: the ring covers the picture's edge and the dot covers the ring.
  auto* disc = new AvatarDisc(look.online, nullptr);
  disc->setObjectName(look.prefix + QStringLiteral("DeviceAvatar"));
  if (look.isNvr) {
    auto* nvr = new widgets::NvrHostAvatar(look.device, kAvatar, disc);
    nvr->move(0, 0);
  } else {
    auto fallback = [](QPainter& painter, const QRect& box) {
      // An inset of 10 px on each side leaves a 20 px icon in the 40 px circle.
      drawTabIcon(painter, TabIcon::videoCollection, QRectF(box).adjusted(10, 10, -10, -10), Qt::white);
    };
    auto* picture =
        new LiveCoverPicture(QSize(kAvatar, kAvatar), LiveCoverPicture::Shape::circle, kAvatar / 2, fallback, disc);
    picture->setObjectName(look.prefix + QStringLiteral("DeviceCover"));
    // At most one candidate; without a cover file the list is empty.
    std::vector<QString> candidates;
    if (look.coverFile) candidates.push_back(*look.coverFile);
    picture->showCover(candidates, look.coverTick);
    picture->move(0, 0);
    *cover = picture;
  }
  if (look.connecting) {
    auto* ring = new ProgressRing(kAvatar, 2, Qt::white, widgets::withOpacity(kOnline, 0.5), disc);
    ring->setObjectName(look.prefix + QStringLiteral("DeviceConnectingRing"));
    ring->move(0, 0);
  }
  if (look.dot) {
    auto* dot = new ColourDot(*look.dot, disc);
    dot->setObjectName(look.prefix + QStringLiteral("DeviceColourDot"));
    // The 12 px dot at 30 ends at 42, exactly the disc widget's size.
    dot->move(kAvatar - 10, kAvatar - 10);
  }
  return disc;
}

QWidget* titleColumn(const TitleLook& look) {
  const auto theme = widgets::currentTheme();
  auto* column = new QWidget;
  auto* lines = new QVBoxLayout(column);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(2);
  QLabel* name = rowLabel(look.name, 14, widgets::colourOf(theme.onSurface), look.bold);
  name->setObjectName(QStringLiteral("deviceName"));
  // The name goes into a scrolling holder, so a long one need not widen the card.
  lines->addWidget(scrolling(name, {}));

  auto* second = new QHBoxLayout;
  second->setSpacing(4);
  QLabel* status = rowLabel(look.status, 12, look.statusColour);
  status->setObjectName(look.prefix + QStringLiteral("RecordStatus"));
  second->addWidget(status);
  second->addWidget(new widgets::DeviceNetworkModeIcon(
      look.device, {.isNvrHost = look.isNvr, .size = 18, .hideWhenOffline = true, .showUnknown = true}));
  second->addWidget(new widgets::ListBattery(look.device));
  QLabel* id = rowLabel(look.id, 12, widgets::withOpacity(widgets::colourOf(theme.onSurface), 0.5));
  id->setObjectName(QStringLiteral("deviceId"));
  id->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The id takes the rest of the line and is aligned right, while status and icons keep their own
  // width at the left.
  second->addWidget(scrolling(id, {}), 1);
  lines->addLayout(second);
  return column;
}

QToolButton* addMenuOrRing(QHBoxLayout& row, QWidget* box, const QString& prefix, const QString& id, bool showsMenu,
                           std::function<QMenu*()> build) {
  // With the ring shown, `build` is dropped and null is returned, so a caller must test the result
  // before using the button.
  if (!showsMenu) {
    row.addWidget(busyRing(box, prefix + QStringLiteral("DeviceTrailingRing")));
    return nullptr;
  }
  // The id at the end of the object name tells the buttons of different rows apart.
  QToolButton* button = menuButton(box, prefix + QStringLiteral("DeviceMenuButton_") + id, std::move(build));
  row.addWidget(button);
  return button;
}

QMenu* rowMenu(QWidget* parent, QObject* context, const QString& prefix, std::span<const replay_list::RowMenuItem> items,
               std::function<void(const std::string& value)> picked) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(prefix + QStringLiteral("DeviceMenu"));
  for (const auto& item : items) {
    // A hidden item is left out altogether, while a disabled one stays in the menu but cannot be
    // picked.
    if (!item.shown) continue;
    QAction* action = menu->addAction(shell::trKey(item.text));
    action->setObjectName(QString::fromLatin1(item.value));
    action->setEnabled(item.enabled);
    // The value is copied into the handler, so a pick does not depend on the items span outliving
    // this call. With `context` as the receiver, Qt drops the connection when that object is
    // destroyed.
    QObject::connect(action, &QAction::triggered, context, [picked, value = std::string(item.value)] { picked(value); });
  }
  return menu;
}

}  // namespace pages::replay_row
