// The usage guide at the top of the receiver page's join workspace: what receiving a
// share is and how to join one, side by side (4 to 6, 24 apart) from 680 wide inside the
// panel, the second block under the first (10 below) when narrower.
#pragma once

#include <QWidget>

namespace pages {

inline constexpr int kUsageGuideSideBySideWidth = 680;

class PageShareGuestUsageGuide final : public QWidget {
  Q_OBJECT
 public:
  explicit PageShareGuestUsageGuide(QWidget* parent = nullptr);
  ~PageShareGuestUsageGuide() override;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void build();
};

}  // namespace pages
