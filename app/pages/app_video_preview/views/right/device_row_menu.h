// The menu of a device row: copy the id, start or stop the live view, listen, talk, an
// NVR's stream choice, refresh the covers of the live cells, and in the editions with
// quick actions play or stop everything. Offered behind a row's more button and as a
// context menu at the pointer. Each entry's action is an operation of the controller;
// the menu only decides which entries exist, whether each is enabled and what it shows.
#pragma once

#include <QColor>
#include <QString>
#include <QToolButton>
#include <memory>
#include <vector>

#include "pages/app_video_preview/views/right/the_right_context.h"

class QAction;
class QMenu;

namespace model {
class DeviceDesktop;
}

namespace pages {

// What the row hands to its menu.
struct DeviceMenuFacts {
  bool reachable = false;
  bool playing = false;
  // The context menu and the selected row's more button tint the edition's entries.
  bool highlight = false;
  // Sorted, distinct channels of the live cells showing the device.
  std::vector<int> coverChannels;
};

// Each action carries its value ("copyId", "livePlay", ..., "streamMode_main") in its
// data and objectName; cover sub-menu items carry the channel number.
void fillDeviceMenu(QMenu& menu, const TheRightContext& context, const std::shared_ptr<model::DeviceDesktop>& entry,
                    const DeviceMenuFacts& facts);

// The cover entries: none without a cover channel, one entry for one channel, else one
// entry opening a sub-menu "通道 N" per channel.
void addUpdateCoverMenuEntries(QMenu& menu, bool enabled, const std::vector<int>& coverChannels,
                               const std::shared_ptr<model::DeviceDesktop>& entry, const TheRightContext& context);

// The more button of a row: only its icon, centred (no frame, no menu arrow); its menu
// is built each time it opens.
class CompactDeviceMenuButton final : public QToolButton {
  Q_OBJECT
 public:
  CompactDeviceMenuButton(TheRightContext context, std::shared_ptr<model::DeviceDesktop> entry, DeviceMenuFacts facts,
                          QWidget* parent = nullptr);
  // Builds the entries as opening the menu does (the menu stays closed).
  QMenu* rebuiltMenu();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TheRightContext context_;
  std::shared_ptr<model::DeviceDesktop> entry_;
  DeviceMenuFacts facts_;
  QMenu* menu_;
};

// Selects the row (without starting its preview) and opens the entries, tinted, with
// their corner at the pointer. `popup` false builds the menu without showing it (the
// caller owns it then); it is returned either way.
QMenu* showDeviceContextMenu(QWidget* row, const TheRightContext& context,
                             const std::shared_ptr<model::DeviceDesktop>& entry, int rowIndex, DeviceMenuFacts facts,
                             const QPoint& globalPos, bool popup = true);

// The warning microphone: an 18-pixel microphone in `colour` with an orange "!" badge at
// its lower right; the tooltip is `message`, or "本机麦克风启动失败" when empty.
QPixmap talkWarningMicPixmap(const QColor& colour, qreal devicePixelRatio = 1.0);
QWidget* buildTalkWarningMicMenuIcon(const QColor& colour, const QString& message, QWidget* parent = nullptr);
QString talkWarningTooltip(const QString& message);

// The talk entry's look as the state stands: a spinner while opening, the warning
// microphone while a talk is still to be closed, else on or off.
enum class TalkEntryState { opening, pending, talking, idle };
struct TalkEntryFacts {
  bool opening = false;
  bool pending = false;
  bool talking = false;
};
TalkEntryState talkEntryStateOf(const TalkEntryFacts& facts);
QString talkEntryText(TalkEntryState state);
// Fills a talk action (icon, text, tooltip) for `state`; `warning` is the talk warning.
void applyTalkEntry(QAction& action, TalkEntryState state, const QString& warning);
// Fills the talk action of `entry` (channel -1: the device itself) now and keeps it in
// step with the talk state while `menu` is open.
void followTalkEntry(QMenu& menu, QAction& talk, const TheRightContext& context,
                     const std::shared_ptr<model::DeviceDesktop>& entry, int channel);

}  // namespace pages
