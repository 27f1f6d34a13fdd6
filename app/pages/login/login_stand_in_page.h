// What "/login" shows until the login page exists: the 40-pixel strip that moves the
// window and a close button, so the window can always be moved and closed.
#pragma once

#include "core/page_view.h"

namespace pages {

class LoginStandInPage : public core::PageView {
  Q_OBJECT
 public:
  static constexpr int kStripHeight = 40;
  explicit LoginStandInPage(QWidget* parent = nullptr);

 protected:
  QWidget* buildLayout() override;
};

}  // namespace pages
