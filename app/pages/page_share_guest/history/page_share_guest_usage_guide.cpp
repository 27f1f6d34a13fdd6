#include "pages/page_share_guest/history/page_share_guest_usage_guide.h"

namespace pages {

PageShareGuestUsageGuide::PageShareGuestUsageGuide(QWidget* parent) : QWidget(parent) {}

PageShareGuestUsageGuide::~PageShareGuestUsageGuide() = default;

}  // namespace pages
