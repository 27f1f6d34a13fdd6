// The painted parts of a device card in the playback tabs' device lists: the card
// (radius 8, raised higher and framed in the primary colour while selected), the round
// avatar background (green while on line, else grey) and the item's colour dot with a
// thin white rim.
#pragma once

#include <QColor>
#include <QWidget>
#include <functional>

class QCheckBox;
class QMenu;
class QToolButton;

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

}  // namespace pages::replay_row
