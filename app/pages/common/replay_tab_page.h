// The page of a replay tab (cloud or device recording) over its controller `Logic`: the
// replay body (replay_page_body.h) with the two panes the tab makes, and the controller's
// onReady once, after the page's first frame, when a controller is registered.
#pragma once

#include <QShowEvent>

#include "core/coro.h"
#include "core/page_view.h"
#include "core/service_locator.h"
#include "pages/common/replay_page_body.h"

namespace pages {

template <class Logic>
class ReplayTabPage : public core::GetPageView<Logic> {
 public:
  using core::GetPageView<Logic>::GetPageView;

  // The device list's default width taken at the last build.
  double deviceListWidth() const { return deviceListWidth_; }

 protected:
  virtual ReplayPageBodyNames bodyNames() const = 0;
  virtual QWidget* makeVideoPanel() = 0;
  virtual QWidget* makeDeviceList() = 0;

  QWidget* buildLayout() override {
    return buildReplayPageBody(
        *this, [this] { return makeVideoPanel(); }, [this] { return makeDeviceList(); }, bodyNames(),
        deviceListWidth_);
  }
  void showEvent(QShowEvent* event) override {
    core::GetPageView<Logic>::showEvent(event);
    if (readyStarted_) return;
    readyStarted_ = true;
    afterFirstFrame(this, [] {
      if (auto* controller = core::Locator::global().tryFind<Logic>())
        core::launch(controller->onReady(), "replay tab ready");
    });
  }

 private:
  double deviceListWidth_ = kReplayDeviceListMinWidth;
  bool readyStarted_ = false;
};

}  // namespace pages
