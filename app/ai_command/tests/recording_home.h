// The home page controller without the main window: a tab switch is recorded and done
// at once, nothing else runs.
#pragma once

#include <QCoroTask>
#include <vector>

#include "pages/home/app_home_logic.h"

namespace ai_command::testing {

class RecordingHome final : public pages::AppHomeLogic {
 public:
  void onInit() override {}
  void onClose() override { core::SuperPutController<pages::AppHomeState>::onClose(); }
  QCoro::Task<void> updateCurrPage(int index) override {
    tabs.push_back(index);
    state().barCurrentIndex.set(index);
    co_return;
  }
  std::vector<int> tabs;
};

}  // namespace ai_command::testing
