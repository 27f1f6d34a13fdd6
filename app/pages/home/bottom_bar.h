// The home page's tab strip: tabs 0, 1, 2, a gap of 5, tab 3, a flexible space, tab 4 at
// the right end. The selected tab is drawn on a white tab with rounded top corners (not
// the add-device tab) and ignores clicks; a click on another calls updateCurrPage.
#pragma once

#include <QWidget>
#include <array>

#include "core/subscription.h"

namespace pages {

class BottomBarLogic;

class BottomBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 30;
  explicit BottomBar(QWidget* parent = nullptr);

  QWidget* tab(int index) const { return tabs_.at(size_t(index)); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::array<QWidget*, 5> tabs_{};
  core::Subscription index_;
};

}  // namespace pages
