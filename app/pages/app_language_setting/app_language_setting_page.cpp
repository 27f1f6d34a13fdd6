/*
 * Lays out the language page and keeps the part below the search strip in step with the
 * controller's state. That body picks one of three views from the search text and the last filter
 * pass, and replaces the shown widget as a whole. The rows and the search text live in the
 * controller's state and not in the widgets, so a layout built again shows them as they were. The
 * first time the page is shown it asks the controller for the first list.
 */
#include "pages/app_language_setting/app_language_setting_page.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/layout_swap.h"
#include "core/route.h"
#include "pages/app_language_setting/language_views.h"
#include "pages/chrome/dialog_page_title.h"
#include "pages/chrome/theme_access.h"
#include "translations/tr.h"

namespace pages {

namespace {

using Rows = std::vector<std::shared_ptr<LanguageModel>>;

// A cell's index is its place in `rows`, and onListClick uses it together with `isSearch` to find
// the row again, so the two must describe the same list.
QWidget* rowList(const Rows& rows, bool isSearch) {
  auto* list = new QWidget;
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  for (size_t i = 0; i < rows.size(); ++i) column->addWidget(new LanguageCell(rows[i], int(i), isSearch));
  // Takes up the spare height, so a short list stays at the top.
  column->addStretch();
  auto* scroll = new QScrollArea;
  scroll->setObjectName(isSearch ? QStringLiteral("languageResults") : QStringLiteral("languageList"));
  scroll->setFrameShape(QFrame::NoFrame);
  // The inner widget follows the viewport's width, so the cells fill the line and need no sideways
  // scrolling.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(list);
  // Reaches the viewport and the list inside it as well, so that the page's background shows
  // through.
  scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  return scroll;
}

// The picture of an empty search: a large grey magnifier with a cross.
QPixmap noResultPicture() {
  // The side in drawing units; the pixmap has 192 pixels for them, which keeps the picture sharp
  // at twice the density.
  constexpr int kSize = 96;
  QPixmap pixmap(kSize * 2, kSize * 2);
  pixmap.setDevicePixelRatio(2);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0xC8, 0xCC, 0xD2), 5, Qt::SolidLine, Qt::RoundCap));
  painter.drawEllipse(QPointF(40, 40), 26, 26);
  // The handle begins just outside the ring, which on the diagonal ends at about 40 + 26 × 0.71 =
  // 58.
  painter.drawLine(QPointF(60, 60), QPointF(82, 82));
  painter.setPen(QPen(QColor(0xC8, 0xCC, 0xD2), 4, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(30, 30), QPointF(50, 50));
  painter.drawLine(QPointF(50, 30), QPointF(30, 50));
  return pixmap;
}

QWidget* noResult() {
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("languageNoResult"));
  auto* column = new QVBoxLayout(box);
  column->addSpacing(60);
  auto* picture = new QLabel;
  picture->setObjectName(QStringLiteral("languageNoResultPicture"));
  picture->setPixmap(noResultPicture());
  picture->setAlignment(Qt::AlignCenter);
  column->addWidget(picture);
  auto* text = new QLabel(shell::trKey("暂无此语言"));
  text->setObjectName(QStringLiteral("languageNoResultText"));
  text->setTextFormat(Qt::PlainText);
  text->setAlignment(Qt::AlignCenter);
  text->setStyleSheet(QStringLiteral("color: #999999; font-size: 14px;"));
  column->addWidget(text);
  column->addStretch();
  return box;
}

// Below the search strip: drawn again on a later turn whenever the search text or a
// list changes (a change may come from a click on one of the rows it deletes).
class LanguageBody final : public QWidget {
 public:
  explicit LanguageBody(AppLanguageSettingState& state) : state_(state), column_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("languageBody"));
    column_->setContentsMargins(0, 0, 0, 0);
    draw();
    state.searchValue.listen(this, [this](const QString&) { schedule(); });
    state.languageList.listen(this, [this](const Rows&) { schedule(); });
    state.filterLanguages.listen(this, [this](const Rows&) { schedule(); });
  }

 private:
  void schedule() {
    // One keystroke can change both the results and the search text. The second change finds a
    // redraw pending and adds none, and the redraw sees both values settled.
    if (pending_) return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
      // Lowered before drawing, so that a change made during draw() would schedule another turn.
      pending_ = false;
      draw();
    });
  }
  void draw() {
    QWidget* fresh = nullptr;
    // Tested before showMatching, which still holds the answer of the last filter pass and says
    // nothing about an empty search.
    if (state_.searchValue.value().isEmpty()) {
      fresh = rowList(state_.languageList.value(), false);
    } else if (state_.showMatching.value()) {
      fresh = noResult();
    } else {
      fresh = rowList(state_.filterLanguages.value(), true);
    }
    core::swapIntoLayout(*column_, shown_, fresh, core::OldWidget::deleteLater);
    // Null on the first drawing, afterwards the widget in the layout. It must follow each swap, or
    // the next one would be handed a widget that is already on its way out.
    shown_ = fresh;
  }

  AppLanguageSettingState& state_;
  QVBoxLayout* column_;
  QWidget* shown_ = nullptr;
  bool pending_ = false;
};

}  // namespace

AppLanguageSettingPage::AppLanguageSettingPage(QWidget* parent) : GetPageView(parent) {
  can_back_ = true;
  can_blank_ = true;
  // The translated texts are set in buildLayout, so a new language reaches them by building the
  // layout again.
  rebuilds_on_language_change_ = true;
}

core::RouteEntry AppLanguageSettingPage::routeEntry() {
  core::RouteEntry entry;
  entry.name = QString::fromLatin1(kRoute);
  // Page and controller are given as functions, so making the entry creates neither. The binding
  // registers the controller whose state buildLayout reads.
  entry.page = [] { return new AppLanguageSettingPage; };
  entry.binding = [] { AppLanguageSettingBinding::dependencies(); };
  return entry;
}

QWidget* AppLanguageSettingPage::buildLayout() {
  AppLanguageSettingState& state = controller().state();
  const shell::AppThemeData theme = currentTheme();
  auto* root = new QWidget;
  root->setObjectName(QStringLiteral("languageSettingPage"));
  root->setAttribute(Qt::WA_StyledBackground);
  // The rule names the object, so the widgets inside do not take on this background.
  root->setStyleSheet(
      QStringLiteral("QWidget#languageSettingPage { background: %1; }").arg(colourOf(theme.dialogBackground).name()));
  auto* column = new QVBoxLayout(root);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addLayout(
      makeDialogPageTitle(shell::trKey("设置语言"), QStringLiteral("languageTitle"), QStringLiteral("languageClose")));
  auto* search = new QWidget;
  auto* searchLine = new QVBoxLayout(search);
  searchLine->setContentsMargins(20, 8, 20, 8);
  searchLine->addWidget(new LanguageSearch(state));
  column->addWidget(search);
  // The stretch factor gives the body the height that the title and the search strip leave.
  column->addWidget(new LanguageBody(state), 1);
  return root;
}

void AppLanguageSettingPage::showEvent(QShowEvent* event) {
  GetPageView::showEvent(event);
  // A widget gets a show event each time it is shown, but the first list is asked for once. The
  // flag goes up before the timer fires, so a second show in between queues nothing.
  if (ready_) return;
  ready_ = true;
  // After the first frame; the page is the timer's context, so a dialog closed first
  // runs nothing.
  QTimer::singleShot(0, this, [this] { controller().onReady(); });
}

}  // namespace pages
