#include "file_player/file_player_delete_menu.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QWidgetAction>

#include "core/coro.h"
#include "file_player/file_player_app_logic.h"
#include "file_player/file_player_deletion.h"
#include "file_player/file_player_panel_icons.h"
#include "file_player/file_player_panel_look.h"
#include "file_player/file_player_playlist.h"
#include "translations/tr.h"

namespace file_player {
namespace {

constexpr int kItemHeight = 48;
constexpr int kItemWidth = 208;
constexpr int kMoveUpSide = 30;

// One item's line: a click on it (outside its move-up button) chooses it.
class DeleteActionRow final : public QWidget {
 public:
  DeleteActionRow(std::function<void()> choose, QWidget* parent) : QWidget(parent), choose_(std::move(choose)) {}

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && choose_) choose_();
  }

 private:
  std::function<void()> choose_;
};

}  // namespace

QString deleteActionLabel(FilePlayerDeleteAction action) {
  return action == FilePlayerDeleteAction::deleteFile ? shell::trKey("删除文件") : shell::trKey("删除记录");
}

std::optional<FilePlayerDeleteAction> deleteActionFromName(const QString& name) {
  for (const FilePlayerDeleteAction action : {FilePlayerDeleteAction::deleteRecord, FilePlayerDeleteAction::deleteFile}) {
    if (nameOf(action) == name) return action;
  }
  return std::nullopt;
}

FilePlayerDeleteMenuButton::FilePlayerDeleteMenuButton(FilePlayerAppLogic& logic, QString path,
                                                       FilePlayerContentMode mode, bool missing, QWidget* parent)
    : QToolButton(parent), logic_(&logic), path_(std::move(path)), mode_(mode), missing_(missing) {
  setObjectName(QStringLiteral("deleteMenuButton"));
  setToolTip(shell::trKey("更多"));
  setIcon(panelQIcon(PanelIcon::more, panelLook().text, 18));
  setAutoRaise(true);
  setFixedSize(30, 30);
  connect(this, &QToolButton::clicked, this, [this] {
    if (QMenu* shown = openMenu()) shown->popup(mapToGlobal(QPoint(width(), height())));
  });
}

QMenu* FilePlayerDeleteMenuButton::openMenu() {
  if (!logic_) return nullptr;
  if (menu_) menu_->deleteLater();
  logic_->playlist().selectFileListRecord(path_, mode_);
  const PanelLook& look = panelLook();
  auto* menu = new QMenu(this);
  menu_ = menu;
  menu->setObjectName(QStringLiteral("deleteActionMenu"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setStyleSheet(QStringLiteral("QMenu{background:%1;border:1px solid %2;}").arg(look.surface.name(), look.outline.name()));
  const std::vector<FilePlayerDeleteAction> order = logic_->state().deleteActionOrder.value();
  for (size_t index = 0; index < order.size(); ++index) {
    const FilePlayerDeleteAction action = order[index];
    const bool available = !(action == FilePlayerDeleteAction::deleteFile && missing_);
    const bool canMoveUp = index > 0;
    const bool primary = index == 0;
    const bool fileAction = action == FilePlayerDeleteAction::deleteFile;
    const QColor colour = !available ? look.faint : fileAction ? look.error : look.text;
    QPointer<FilePlayerAppLogic> logic = logic_;
    const QString path = path_;
    const FilePlayerContentMode mode = mode_;
    const std::optional<QString> value = available ? std::optional<QString>(nameOf(action)) : std::nullopt;
    auto* row = new DeleteActionRow(
        [menu, logic, path, mode, value] {
          menu->close();
          if (!logic || !value) return;
          if (const auto chosen = deleteActionFromName(*value)) {
            core::launch(logic->deletion().executeDeleteAction(*chosen, path, mode), "file player delete");
          }
        },
        menu);
    row->setObjectName(QStringLiteral("deleteAction_") + nameOf(action));
    row->setFixedSize(kItemWidth + 24, kItemHeight);
    row->setEnabled(available || canMoveUp);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 0, 12, 0);
    line->setSpacing(8);
    auto* icon = new QLabel(row);
    icon->setPixmap(panelIcon(fileAction ? PanelIcon::binCross : PanelIcon::bin, available && !fileAction ? look.muted : colour, 18));
    line->addWidget(icon);
    auto* label = new QLabel(deleteActionLabel(action), row);
    label->setObjectName(QStringLiteral("label"));
    label->setStyleSheet(QStringLiteral("color:%1;").arg(colour.name(QColor::HexArgb)));
    line->addWidget(label, 1);
    if (primary) {
      auto* tag = new QLabel(QStringLiteral("Del"), row);
      tag->setObjectName(QStringLiteral("primaryTag"));
      QFont font = tag->font();
      font.setPixelSize(11);
      font.setWeight(QFont::DemiBold);
      tag->setFont(font);
      tag->setFixedHeight(18);
      tag->setAlignment(Qt::AlignCenter);
      tag->setStyleSheet(available ? QStringLiteral("color:%1;background:%2;border:1px solid %3;border-radius:4px;padding:0 4px;")
                                         .arg(look.onPrimary.name(), look.primaryTagFill.name(QColor::HexArgb),
                                              look.primaryTagLine.name(QColor::HexArgb))
                                   : QStringLiteral("color:%1;background:%2;border:1px solid %3;border-radius:4px;padding:0 4px;")
                                         .arg(look.faint.name(QColor::HexArgb), look.surface.name(), look.outline.name()));
      line->addWidget(tag);
    }
    if (canMoveUp) {
      auto* up = new QToolButton(row);
      up->setObjectName(QStringLiteral("moveUp"));
      up->setToolTip(shell::trKey("上移"));
      up->setIcon(panelQIcon(PanelIcon::arrowUp, look.primary, 18));
      up->setAutoRaise(true);
      up->setFixedSize(kMoveUpSide, kMoveUpSide);
      connect(up, &QToolButton::clicked, menu, [menu, logic, action] {
        menu->close();
        if (logic) core::launch(logic->deletion().moveDeleteActionUp(action), "file player delete order");
      });
      line->addWidget(up);
    } else {
      line->addSpacing(kMoveUpSide);
    }
    auto* item = new QWidgetAction(menu);
    item->setDefaultWidget(row);
    item->setEnabled(row->isEnabled());
    menu->addAction(item);
  }
  return menu;
}

}  // namespace file_player
