/*
 * Draws the tab strip and turns clicks into requests for a tab switch. A click does not change the
 * strip: the buttons follow barCurrentIndex, so the old tab stays selected while a switch is
 * running or when it is refused. Each button paints its own icon and name, and its width comes
 * from the same font, icon size and text as the painting, so the two must change together.
 */
#include "pages/home/bottom_bar.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/coro.h"
#include "core/language_follower.h"
#include "core/service_locator.h"
#include "pages/chrome/theme_access.h"
#include "pages/home/app_home_logic.h"
#include "pages/home/tab_icons.h"
#include "translations/tr.h"

namespace pages {
namespace {

struct TabRow {
  const char* text;
  TabIcon icon;
};

// Row i belongs to tab i, so the order must match HomeTab. The texts are keys that are translated
// when read.
constexpr std::array<TabRow, kHomeTabCount> kTabs{{
    {shell::trNoop("视频预览"), TabIcon::videoCamera},
    {shell::trNoop("设备管理"), TabIcon::videoSettings},
    {shell::trNoop("云回放"), TabIcon::cloudDownload},
    {shell::trNoop("本地回放"), TabIcon::videoCollection},
    {shell::trNoop("添加设备"), TabIcon::search},
}};

BottomBarLogic* logic() { return core::tryFind<BottomBarLogic>(AppHomeState::kTypeName); }

class TabButton final : public QWidget {
 public:
  TabButton(int index) : index_(index) {
    setObjectName(QStringLiteral("tab%1").arg(index));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(BottomBar::kHeight + 5);
    // Painted: the name is read at paint time; the width and accessible name follow.
    core::followLanguage(this, [this] {
      setAccessibleName(text());
      setSelected(selected_);
    });
  }
  void setSelected(bool selected) {
    selected_ = selected;
    const QFontMetrics metrics(font(selected));
    // The 34 is the gap of 6 between icon and name plus 14 at each side. A selected name 60 wide
    // gives 60 + 18 + 34 = 112; paintEvent finds a content of 84 and starts at (112 - 84) / 2 =
    // 14.
    setFixedWidth(metrics.horizontalAdvance(text()) + iconSize() + 34);
    update();
  }
  bool selected() const { return selected_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const shell::AppThemeData theme = currentTheme();
    const QRect tabRect(0, height() - BottomBar::kHeight, width(), BottomBar::kHeight);
    if (selected_ && index_ != kAddDeviceTab) {
      QPainterPath path;
      // The shape reaches 15 below the tab, and the clip cuts that part off, so the top corners
      // are round and the bottom edge is straight.
      path.addRoundedRect(tabRect.adjusted(0, 0, 0, 15), 15, 15);
      painter.setClipRect(tabRect);
      painter.fillPath(path, Qt::white);
      painter.setClipping(false);
    }
    const QColor colour = selected_ ? colourOf(theme.primary) : QColor(theme.isDark() ? Qt::white : Qt::black);
    const int icon = iconSize();
    const QFontMetrics metrics(font(selected_));
    const int content = icon + 6 + metrics.horizontalAdvance(text());
    const int left = (width() - content) / 2;
    // QRect's centre is a whole number: rows 5 to 34 give 19. Adding 1 puts the icon's middle at
    // 20, the true middle of the tab.
    const QRectF iconBox(left, tabRect.center().y() - icon / 2.0 + 1, icon, icon);
    drawTabIcon(painter, kTabs[size_t(index_)].icon, iconBox, colour);
    painter.setPen(colour);
    painter.setFont(font(selected_));
    painter.drawText(QRect(left + icon + 6, tabRect.top(), width(), tabRect.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     text());
  }
  void mousePressEvent(QMouseEvent* event) override {
    // Accepted before the check, so that a press on the selected tab does not travel on to the
    // parent widget either.
    event->accept();
    if (selected_) return;  // the selected tab ignores clicks
    if (BottomBarLogic* bar = logic()) core::launch(bar->updateCurrPage(index_), "tab switch");
  }

 private:
  QString text() const { return shell::trKey(kTabs[size_t(index_)].text); }
  int iconSize() const { return selected_ ? 18 : 17; }
  static QFont font(bool selected) {
    QFont f;
    f.setPointSize(selected ? 15 : 13);
    f.setBold(selected);
    return f;
  }

  int index_;
  bool selected_ = false;
};

}  // namespace

BottomBar::BottomBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("bottomBar"));
  setFixedHeight(kHeight + 5);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 0, 8, 0);
  row->setSpacing(0);
  for (int i = 0; i < kHomeTabCount; ++i) {
    auto* tab = new TabButton(i);
    tabs_[size_t(i)] = tab;
    if (i == kLocalPlayTab) row->addSpacing(5);
    if (i == kAddDeviceTab) row->addStretch(1);
    row->addWidget(tab, 0, Qt::AlignBottom);
  }
  // Visits every button at each change, so the old tab is deselected in the same pass that selects
  // the new one.
  auto select = [this](const int& index) {
    for (int i = 0; i < kHomeTabCount; ++i) static_cast<TabButton*>(tabs_[size_t(i)])->setSelected(i == index);
  };
  if (BottomBarLogic* bar = logic()) {
    select(bar->barCurrentIndex().value());
    index_ = bar->barCurrentIndex().listen(select);
  } else {
    // Without a controller the first tab is shown as selected, and clicks on the others do
    // nothing.
    select(0);
  }
}

void BottomBar::paintEvent(QPaintEvent*) {
  // Fills the lower 30 of the 35 pixels, the same band the buttons draw their tabs in; the upper 5
  // stay unpainted.
  QPainter painter(this);
  painter.fillRect(QRect(0, height() - kHeight, width(), kHeight), QColor(128, 128, 128, 51));
}

}  // namespace pages
