// The receiver's page: the route "/page_share_guest" of the main window (no exit
// callback) and the whole content of the stand-alone receiver window, whose close
// request is its exit callback. It counts as stand-alone exactly when that callback is
// set. A thin view over the guest service; its state does the work.
#pragma once

#include <QWidget>
#include <functional>

#include "core/route.h"

namespace services {
class PageShareGuestService;
class PageShareGuestMediaService;
}  // namespace services

namespace pages {

class PageShareGuestPageState;

class PageShareGuestPage final : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kRoute = "/page_share_guest";

  PageShareGuestPage(services::PageShareGuestService& service, services::PageShareGuestMediaService& media,
                     std::function<void()> onExit = {}, QWidget* parent = nullptr);

  PageShareGuestPageState& state() const { return *state_; }
  bool isStandalone() const { return static_cast<bool>(onExit_); }

  // The page over the process's services (the locator's); a placeholder when the
  // process has none.
  static QWidget* create(std::function<void()> onExit = {});
  // The main window's route: the page without an exit callback and without a binding.
  static core::RouteEntry routeEntry();

 private:
  std::function<void()> onExit_;
  PageShareGuestPageState* state_;
};

}  // namespace pages
