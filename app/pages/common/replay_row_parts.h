// The parts of a device card in the playback tabs' device lists: the card (radius 8,
// raised higher and framed in the primary colour while selected) with its avatar, title
// and trailing parts; the round avatar (green background while on line, else grey; an
// NVR's picture or the item's cover over it, a ring while connecting, the item's colour
// dot with a thin white rim while selected); the two title lines (name; status, network
// and battery icons, id); the menu button or the busy ring, and the row menu. Object
// names start with the tab's prefix ("cloud", "local").
#pragma once

#include <QColor>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "pages/common/replay_device_list_rules.h"

class QBoxLayout;
class QCheckBox;
class QHBoxLayout;
class QMenu;
class QToolButton;

namespace model {
class DeviceModel;
}

namespace pages {
class LiveCoverPicture;
}

namespace pages::replay_row {

constexpr int kAvatar = 40;
const QColor kOnline(0x4C, 0xAF, 0x50);
const QColor kGrey(0x9E, 0x9E, 0x9E);

class RowCard final : public QWidget {
 public:
  RowCard(bool selected, QWidget* parent) : QWidget(parent), selected_(selected) {}

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  bool selected_;
};

class AvatarDisc final : public QWidget {
 public:
  AvatarDisc(bool online, QWidget* parent) : QWidget(parent), online_(online) { setFixedSize(kAvatar + 2, kAvatar + 2); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  bool online_;
};

class ColourDot final : public QWidget {
 public:
  ColourDot(QColor colour, QWidget* parent) : QWidget(parent), colour_(colour) { setFixedSize(12, 12); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QColor colour_;
};

// The three-dots button ("显示菜单", 30 × 30) that pops up the menu `build` makes under
// itself; the menu goes when it closes.
QToolButton* menuButton(QWidget* parent, const QString& objectName, std::function<QMenu*()> build);
// The small green ring (in a 30 × 30 holder) that stands in for the menu button while an
// on-line device connects.
QWidget* busyRing(QWidget* parent, const QString& objectName);
// A tick in the item's colour.
void tintCheck(QCheckBox* check, const QColor& colour);

// A new card "<prefix>DeviceRowCard" holding the three parts, put into `layout` in
// place of `old` (deleted later), which may be null. The caller watches the card's taps.
QWidget* swapInCard(QBoxLayout& layout, QWidget* old, QWidget* owner, const QString& prefix, bool selected,
                    QWidget* avatar, QWidget* title, QWidget* trailing);

struct AvatarLook {
  QString prefix;
  std::shared_ptr<model::DeviceModel> device;
  bool online = false;
  bool isNvr = false;  // the NVR's picture, else the cover
  std::optional<QString> coverFile;  // none: a recordings icon
  int64_t coverTick = 0;
  bool connecting = false;
  std::optional<QColor> dot;  // while selected
};
// The avatar; `cover` gets the cover picture, or null for an NVR.
QWidget* avatar(const AvatarLook& look, LiveCoverPicture** cover);

struct TitleLook {
  QString prefix;
  std::shared_ptr<model::DeviceModel> device;
  QString name;
  bool bold = false;  // while selected
  QString status;     // "<prefix>RecordStatus"
  QColor statusColour;
  bool isNvr = false;
  QString id;
};
QWidget* titleColumn(const TitleLook& look);

// The menu button "<prefix>DeviceMenuButton_<id>" that opens `build`'s menu, or while an
// item still connects the ring "<prefix>DeviceTrailingRing", added to `row`; the button,
// or null.
QToolButton* addMenuOrRing(QHBoxLayout& row, QWidget* box, const QString& prefix, const QString& id, bool showsMenu,
                           std::function<QMenu*()> build);
// The row menu "<prefix>DeviceMenu" of the shown items, each named by its value; a
// pick calls `picked` with the value while `context` lives.
QMenu* rowMenu(QWidget* parent, QObject* context, const QString& prefix, std::span<const replay_list::RowMenuItem> items,
               std::function<void(const std::string& value)> picked);

}  // namespace pages::replay_row
