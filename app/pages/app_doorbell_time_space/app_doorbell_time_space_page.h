// The AOV interval page: "时间间隔" with a close button that closes the whole dialog,
// then one row per interval the device offers.
#pragma once

#include "core/page_view.h"
#include "pages/app_doorbell_time_space/app_doorbell_time_space_logic.h"

namespace pages {

class AppDoorbellTimeSpacePage : public core::GetPageView<AppDoorbellTimeSpaceLogic> {
  Q_OBJECT

 protected:
  QWidget* buildLayout() override;
};

}  // namespace pages
