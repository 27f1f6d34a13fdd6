// The receiver page over a real guest service on a scripted environment: a temporary
// settings box, a browse that finds nothing, socket connections that are counted and
// refused, and the media service over the scripted WebRTC facility. The page stands in
// a root navigator above a "/login" route, in a window of the stand-alone size. Tests
// set the service's reactive state directly where a share's traffic is not the point.
#pragma once

#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "core/kv_store.h"
#include "core/navigator.h"
#include "core/secret_protector.h"
#include "page_share_guest_media_fakes.h"
#include "pages/page_share_guest/page_share_guest_page.h"
#include "pages/page_share_guest/page_share_guest_page_state.h"
#include "services/page_share_guest/page_share_guest_media_service.h"
#include "services/page_share_guest/page_share_guest_service.h"

namespace pages::guest_page_test {

class PageWorld {
 public:
  explicit PageWorld(std::function<void()> onExit = {}, QSize size = {1100, 760});
  ~PageWorld();

  services::PageShareGuestState& state() { return service->state(); }
  PageShareGuestPageState& page() { return page_->state(); }
  QWidget& window() { return *window_; }
  // Pops the page off the navigator (its dispose runs once the route is gone).
  void leavePage();
  // Lets queued work and started coroutines run for `ms`.
  static void settle(int ms = 50) { QTest::qWait(ms); }

  int connects = 0;
  int browses = 0;
  std::shared_ptr<media_test::FakeFactory> factory = std::make_shared<media_test::FakeFactory>();
  std::shared_ptr<media_test::FakeDevices> devices = std::make_shared<media_test::FakeDevices>();
  std::shared_ptr<services::PageShareGuestMediaService> media;
  std::unique_ptr<services::PageShareGuestService> service;

 private:
  QTemporaryDir dir_;
  std::unique_ptr<core::KvStore> box_;
  std::shared_ptr<const core::SecretProtector> protector_;
  std::unique_ptr<QWidget> window_;
  core::Navigator* navigator_ = nullptr;
  PageShareGuestPage* page_ = nullptr;
};

// A public share of one sender, free unless said.
page_share::PageSharePublicSummary publicShare(const std::string& title, int64_t page, bool receiverAvailable,
                                               bool requiresPassword = false);
// A joined share as the service keeps it.
services::PageShareGuestConnection joinedShare(const std::string& title);

}  // namespace pages::guest_page_test
