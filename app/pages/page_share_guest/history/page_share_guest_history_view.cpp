#include "pages/page_share_guest/history/page_share_guest_history_view.h"

namespace pages {

PageShareGuestHistoryView::PageShareGuestHistoryView(services::PageShareGuestService& service,
                                                     PageShareGuestPageContext& page, QWidget* parent)
    : QWidget(parent), service_(service), page_(page) {}

PageShareGuestHistoryView::~PageShareGuestHistoryView() = default;

}  // namespace pages
