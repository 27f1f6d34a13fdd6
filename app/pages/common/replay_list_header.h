// The parts of a playback tab's device list that both tabs build alike: the header above
// the shared list's filter chips (a search field 40 high with its clear button, the
// count "@sumCount 个设备 (已选 @selected/@count)" at most 150 wide, and "刷新摘要"), and
// the floating calendar's fade (180 ms, growing from 98 % from its top centre; only a
// shown calendar takes clicks). Object names start with the tab's prefix ("cloud",
// "local").
#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

#include "core/rx.h"

class QAction;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

namespace core {
class ClockAnimation;
}
namespace widgets {
struct DeviceSearchController;
}

namespace pages {

struct ReplayListHeaderHooks {
  QString prefix;
  core::Rx<QString>& searchQuery;
  std::shared_ptr<widgets::DeviceSearchController> searchController;
  std::function<void(const QString&)> updateSearchKeyword;
  std::function<void()> clearSearchKeyword;
  std::function<void()> refresh;
};

struct ReplayListHeader {
  QWidget* box = nullptr;
  QLineEdit* search = nullptr;
  QAction* clear = nullptr;
  QLabel* count = nullptr;
  QToolButton* refresh = nullptr;
};

// The header's widgets; their signals are connected to `owner`. The field follows
// searchQuery.
ReplayListHeader buildReplayListHeader(QWidget* owner, ReplayListHeaderHooks hooks);
// The count filled in and cut with an ellipsis (the whole text as its tooltip).
void showReplayListCount(QLabel* count, int sumCount, int selected, int maximum);

// Fades the floating calendar in (ease-out) or out (ease-in) over `duration`, growing
// from 98 % from its top centre; hidden at the end of a fade out.
void fadeFloatingCalendar(core::ClockAnimation& fade, QWidget* owner, QWidget* floating, bool shown,
                          std::chrono::milliseconds duration);

}  // namespace pages
