// The top of the device-recording device list (pages/common/replay_date_header.h) over
// the list role's date picker switches and the page's day, and the tab's calendar panel
// (300 high; now − 365 days to now) for the docked and the floating place alike: it
// marks the page state's day maps in the items' colours, a picked day goes to
// selectSingleDate and a shown month to selectedDate.
#pragma once

#include "pages/common/replay_date_header.h"

namespace pages {

class AppLocalPlayLogic;

QWidget* localCalendarPanel(AppLocalPlayLogic& controller, bool floating, QWidget* parent);

class LocalDateHeader final : public ReplayDateHeader {
  Q_OBJECT
 public:
  explicit LocalDateHeader(AppLocalPlayLogic& controller, QWidget* parent = nullptr);
};

}  // namespace pages
