// The receiver page's connection history tab: the animated two-column grid of the
// shares this receiver joined, each entry with its join, automatic-connection star and
// removal.
#pragma once

#include <QWidget>

namespace services {
class PageShareGuestService;
}  // namespace services

namespace pages {

class PageShareGuestPageContext;

class PageShareGuestHistoryView final : public QWidget {
  Q_OBJECT
 public:
  PageShareGuestHistoryView(services::PageShareGuestService& service, PageShareGuestPageContext& page,
                            QWidget* parent = nullptr);
  ~PageShareGuestHistoryView() override;

 private:
  services::PageShareGuestService& service_;
  PageShareGuestPageContext& page_;
};

}  // namespace pages
