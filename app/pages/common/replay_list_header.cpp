#include "pages/common/replay_list_header.h"

#include <QAction>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "core/clock_animation.h"
#include "core/language_follower.h"
#include "pages/common/replay_device_list_rules.h"
#include "translations/tr.h"
#include "widgets/device_list/views/device_list_widget.h"
#include "widgets/device_list/views/view_assets.h"

namespace pages {

namespace {

constexpr double kFloatingStartScale = 0.98;

}  // namespace

ReplayListHeader buildReplayListHeader(QWidget* owner, ReplayListHeaderHooks hooks) {
  ReplayListHeader parts;
  auto* box = new QWidget;
  parts.box = box;
  box->setObjectName(hooks.prefix + QStringLiteral("DeviceListHeader"));
  auto* line = new QHBoxLayout(box);
  line->setContentsMargins(8, 4, 8, 4);
  line->setSpacing(6);
  const QColor ink = widgets::colourOf(widgets::currentTheme().onSurface);
  auto* search = new QLineEdit(hooks.searchQuery.value(), box);
  parts.search = search;
  search->setObjectName(hooks.prefix + QStringLiteral("DeviceSearch"));
  search->setFixedHeight(40);
  search->addAction(QIcon(widgets::panelIcon(widgets::PanelIcon::search, ink, 18)), QLineEdit::LeadingPosition);
  QAction* clear =
      search->addAction(QIcon(widgets::panelIcon(widgets::PanelIcon::clear, ink, 18)), QLineEdit::TrailingPosition);
  parts.clear = clear;
  clear->setObjectName(hooks.prefix + QStringLiteral("DeviceSearchClear"));
  clear->setVisible(!search->text().isEmpty());
  core::followLanguage(search, [search, clear] {
    search->setPlaceholderText(shell::trKey("搜索设备"));
    clear->setToolTip(shell::trKey("清除搜索"));
  });
  core::Rx<QString>* query = &hooks.searchQuery;
  auto controller = hooks.searchController;
  auto update = hooks.updateSearchKeyword;
  QObject::connect(search, &QLineEdit::textChanged, owner, [clear, controller, query, update](const QString& text) {
    clear->setVisible(!text.isEmpty());
    if (controller) controller->text = text;
    if (query->value() != text) update(text);
  });
  QObject::connect(clear, &QAction::triggered, owner, [clearKeyword = hooks.clearSearchKeyword] { clearKeyword(); });
  hooks.searchQuery.listen(search, [search](const QString& text) {
    if (search->text() != text) search->setText(text);
  });
  line->addWidget(search, 1);
  auto* count = new QLabel(box);
  parts.count = count;
  count->setObjectName(hooks.prefix + QStringLiteral("DeviceCount"));
  count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  count->setMaximumWidth(replay_list::kCountWidth);
  line->addWidget(count);
  auto* refresh = new QToolButton(box);
  parts.refresh = refresh;
  refresh->setObjectName(hooks.prefix + QStringLiteral("SummaryRefresh"));
  refresh->setAutoRaise(true);
  refresh->setIcon(QIcon(widgets::panelIcon(widgets::PanelIcon::refresh, ink, 20)));
  core::followLanguage(refresh, [refresh] { refresh->setToolTip(shell::trKey("刷新摘要")); });
  QObject::connect(refresh, &QToolButton::clicked, owner, [run = hooks.refresh] { run(); });
  line->addWidget(refresh);
  return parts;
}

void showReplayListCount(QLabel* count, int sumCount, int selected, int maximum) {
  const QString text = replay_list::countText(sumCount, selected, maximum);
  count->setToolTip(text);
  count->setText(count->fontMetrics().elidedText(text, Qt::ElideRight, replay_list::kCountWidth));
}

void fadeFloatingCalendar(core::ClockAnimation& fade, QWidget* owner, QWidget* floating, bool shown,
                          std::chrono::milliseconds duration) {
  floating->setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
  const QRect full = floating->geometry();
  auto* effect = new QGraphicsOpacityEffect(floating);
  floating->setGraphicsEffect(effect);
  floating->show();
  floating->raise();
  const auto curve = shown ? QEasingCurve::OutCubic : QEasingCurve::InCubic;
  fade.start(
      owner, duration, curve,
      [floating, shown, full](double eased) {
        const double progress = shown ? eased : 1.0 - eased;
        if (auto* opacity = qobject_cast<QGraphicsOpacityEffect*>(floating->graphicsEffect())) opacity->setOpacity(progress);
        const double scale = kFloatingStartScale + (1.0 - kFloatingStartScale) * progress;
        const int w = int(full.width() * scale);
        const int h = int(full.height() * scale);
        floating->setGeometry(full.center().x() - w / 2, full.top(), w, h);
      },
      [floating, shown, full] {
        floating->setGeometry(full);
        floating->setGraphicsEffect(nullptr);
        if (!shown) floating->hide();
      });
}

}  // namespace pages
