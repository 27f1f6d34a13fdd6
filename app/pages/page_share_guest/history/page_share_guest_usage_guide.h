// The usage guide at the top of the receiver page's join workspace: its steps side by
// side from 680 wide, stacked below.
#pragma once

#include <QWidget>

namespace pages {

class PageShareGuestUsageGuide final : public QWidget {
  Q_OBJECT
 public:
  explicit PageShareGuestUsageGuide(QWidget* parent = nullptr);
  ~PageShareGuestUsageGuide() override;
};

}  // namespace pages
