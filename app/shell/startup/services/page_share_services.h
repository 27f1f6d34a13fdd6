// What the start-up and the restart need of the page-share services (later work).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/subscription.h"
#include "page_share/page_share_enums.h"
#include "page_share/page_share_receiver_records.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace shell {

// Why every share stops: sign-out is logout, exit and restart applicationExit.
using PageShareStopReason = page_share::PageShareStopReason;

// A receiver waits for the sender's approval of a page share (with the notice's
// sequence, which orders the management dialog's spotlights).
using PageShareApprovalNotice = page_share::PageSharePendingApprovalNotice;
// Shows the page a session shares; false when it cannot.
using PageShareLocateAction = std::function<QCoro::Task<bool>(std::string sessionId)>;

// Sender side: the sessions of this main window.
class IPageShareSessionService {
 public:
  virtual ~IPageShareSessionService() = default;
  // Once per process: wires the session hooks and activates the user's share history.
  virtual QCoro::Task<void> initialize() = 0;
  // Stops every page share, waiting at most 8 s itself; failures are logged and
  // swallowed with `logPrefix`.
  virtual QCoro::Task<void> stopAllForLifecycle(std::string logPrefix, PageShareStopReason reason) = 0;
  // Loads that user's share history (none: the signed-in user's). Nothing until the
  // service keeps a history.
  virtual void activateCurrentUser(std::optional<std::string> userId) { (void)userId; }
  // One notice per receiver waiting for approval. A stream that never fires until the
  // service exists.
  virtual core::Subscribers<PageShareApprovalNotice>& pendingApprovalNotices();
  // Opens the page-share management dialog with `approval` highlighted; `locate` shows a
  // session's page. Nothing until the service exists.
  virtual void showManagementDialog(PageShareApprovalNotice approval, PageShareLocateAction locate) {
    (void)approval;
    (void)locate;
  }
};

// Sender side: the LAN host that announces the sessions.
class IPageShareLanHostService {
 public:
  virtual ~IPageShareLanHostService() = default;
  virtual QCoro::Task<void> initialize() = 0;
};

// Receiver side: the guest's media (volume, renderer) and the guest's identity.
class IPageShareGuestMediaService {
 public:
  virtual ~IPageShareGuestMediaService() = default;
  virtual QCoro::Task<void> initialize() = 0;
};

class IPageShareGuestService {
 public:
  virtual ~IPageShareGuestService() = default;
  virtual QCoro::Task<void> initialize() = 0;
  // Once: discovery, a join in progress, the joined share and the media end (the
  // standalone receiver's close). Nothing until the service exists.
  virtual QCoro::Task<void> shutdown();
};

}  // namespace shell
