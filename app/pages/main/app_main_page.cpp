#include "pages/main/app_main_page.h"

#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "pages/chrome/theme_access.h"

namespace pages {
namespace {

constexpr int kBars = 5;
constexpr int kBarWidth = 6;
constexpr int kBarGap = 5;

}  // namespace

LoadingWave::LoadingWave(QColor colour, QWidget* parent) : QWidget(parent), colour_(colour) {
  setFixedSize(kBars * kBarWidth + (kBars - 1) * kBarGap, kHeight);
}

void LoadingWave::setPhase(double phase) {
  phase_ = phase - std::floor(phase);
  update();
}

void LoadingWave::showEvent(QShowEvent* event) {
  frames_.cancel();
  frames_ = core::Clock::instance().repeating(kFrame, this, [this] { setPhase(phase_ + double(kFrame.count()) / double(kCycle.count())); });
  QWidget::showEvent(event);
}

void LoadingWave::hideEvent(QHideEvent* event) {
  frames_.cancel();
  QWidget::hideEvent(event);
}

void LoadingWave::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour_);
  for (int i = 0; i < kBars; ++i) {
    // Each bar trails the one before it by a fifth of half a cycle.
    const double t = phase_ - i * 0.1;
    const double scale = 0.4 + 0.6 * (0.5 + 0.5 * std::sin(2 * M_PI * t));
    const double height = kHeight * scale;
    painter.drawRoundedRect(QRectF(i * (kBarWidth + kBarGap), (kHeight - height) / 2, kBarWidth, height), 3, 3);
  }
}

AppMainPage::AppMainPage(QWidget* parent) : GetPageView(parent) {
  can_back_ = true;
  can_blank_ = true;
}

QWidget* AppMainPage::buildLayout() {
  (void)controller();  // the controller lives from the page's build on
  auto* page = new QWidget;
  page->setAutoFillBackground(true);
  QPalette palette = page->palette();
  palette.setColor(QPalette::Window, colourOf(currentTheme().scaffoldBackground));
  page->setPalette(palette);
  auto* column = new QVBoxLayout(page);
  auto* wave = new LoadingWave(colourOf(currentTheme().primary));
  wave->setObjectName(QStringLiteral("loadingWave"));
  column->addStretch();
  column->addWidget(wave, 0, Qt::AlignCenter);
  column->addStretch();
  return page;
}

}  // namespace pages
