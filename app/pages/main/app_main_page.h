// The page of "/main": a blank page with the loading wave, seen only while the start-up
// decision runs (the routes it opens are pushed on top).
#pragma once

#include <QWidget>

#include "core/clock.h"
#include "core/page_view.h"
#include "pages/main/app_main_logic.h"

namespace pages {

// Five bars rising and falling one after the other, one cycle per 1,200 ms, in the
// theme's primary colour; 50 logical pixels high. Driven by the current clock.
class LoadingWave : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 50;
  static constexpr std::chrono::milliseconds kCycle{1200};
  static constexpr std::chrono::milliseconds kFrame{40};
  explicit LoadingWave(QColor colour, QWidget* parent = nullptr);

  // The phase shown, 0..1 of a cycle (tests).
  void setPhase(double phase);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QColor colour_;
  double phase_ = 0;
  core::TimerHandle frames_;
};

class AppMainPage : public core::GetPageView<AppMainLogic> {
  Q_OBJECT
 public:
  explicit AppMainPage(QWidget* parent = nullptr);

 protected:
  QWidget* buildLayout() override;
};

}  // namespace pages
