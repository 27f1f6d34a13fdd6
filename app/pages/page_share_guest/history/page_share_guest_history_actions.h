// What the history grid's buttons do: join a remembered share again (its persistent
// token, its stored invite code with the password, else the share in the public list)
// and remove an entry after the user confirmed it.
#pragma once

#include <QCoroTask>

#include "services/page_share_guest/page_share_guest_history_entry.h"

class QWidget;

namespace services {
class PageShareGuestService;
}  // namespace services

namespace pages {

class PageShareGuestPageContext;

class PageShareGuestHistoryActions {
 public:
  // Dialogs open over the navigator of `dialogContext`.
  PageShareGuestHistoryActions(services::PageShareGuestService& service, PageShareGuestPageContext& page,
                               QWidget* dialogContext);

  QCoro::Task<void> joinHistoryEntry(services::PageShareGuestHistoryEntry entry);
  QCoro::Task<void> confirmRemoveHistory(services::PageShareGuestHistoryEntry entry);

 private:
  services::PageShareGuestService& service_;
  PageShareGuestPageContext& page_;
  QWidget* dialogContext_;
};

}  // namespace pages
