/*
 * Builds the settings dialog: a category list on the left, one scrolling column with the sections
 * of all categories on the right, and a footer. The two sides stay in step both ways: a click on a
 * category scrolls the column, and a scroll lets the controller pick the category from the
 * positions that state.scrollSnapshot reports. While a click's animation runs, isUserScrolling
 * holds the second path off. A change of language, theme or main window size rebuilds the layout,
 * so buildLayout first ends whatever still runs for the old one.
 */
#include "pages/app_system_settings/views/app_system_settings_page.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/navigator.h"
#include "core/service_locator.h"
#include "pages/app_system_settings/category_highlight.h"
#include "pages/app_system_settings/views/category_rows.h"
#include "pages/app_system_settings/views/settings_rows.h"
#include "pages/chrome/theme_access.h"
#include "shell/brand/app_theme_controller.h"
#include "translations/tr.h"

namespace pages {

namespace {

using system_settings::RowColours;

// The position in this table is the category index used throughout: by the builders below, the
// list entries, sections_ and the selected index. A new category needs its place in both tables
// and in kCategoryCount. The titles are only marked for translation here and translated when
// shown.
constexpr const char* kCategoryTitles[] = {shell::trNoop("基本设置"), shell::trNoop("账号设置"), shell::trNoop("安全"),
                                           shell::trNoop("视频"),     shell::trNoop("其他"),     shell::trNoop("关于")};
constexpr int kAboutIndex = 5;

using Builder = system_settings::Rows (*)(const system_settings::CategoryContext&);
constexpr Builder kBuilders[] = {system_settings::buildBasicSettings,    system_settings::buildAccountSettings,
                                 system_settings::buildSecuritySettings, system_settings::buildVideoSettings,
                                 system_settings::buildOtherSettings,    system_settings::buildAboutSettings};

// One title of the category list: highlighted while it is the selected category.
class CategoryEntry final : public QWidget {
 public:
  // Keeps a reference to the selected index, which lives in the controller's state and must
  // outlive the entry.
  CategoryEntry(int index, core::Rx<int>& selected, std::function<void(int)> onClick)
      : index_(index), selected_(selected), onClick_(std::move(onClick)) {
    setObjectName(QStringLiteral("category%1").arg(index));
    setFixedHeight(44);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title());
    // Highlighting is not stored; a change only repaints, and painting compares the index again.
    selected.listen(this, [this](const int&) { update(); });
    if (index == kAboutIndex) {
      badge_ = system_settings::updateBadgeDot(this);
    }
  }
  QString title() const { return shell::trKey(kCategoryTitles[index_]); }
  bool highlighted() const { return selected_.value() == index_; }

 protected:
  void resizeEvent(QResizeEvent*) override {
    // Sits just behind the title: a title 60 px wide puts the badge at 16 + 60 + 6 = 82.
    if (badge_) badge_->move(16 + QFontMetrics(titleFont()).horizontalAdvance(title()) + 6, height() / 2 - 8);
  }
  void paintEvent(QPaintEvent*) override {
    const RowColours colours = RowColours::current();
    QPainter painter(this);
    if (highlighted()) {
      QColor tint = colours.primary;
      tint.setAlphaF(0.1);
      painter.fillRect(rect(), tint);
      painter.fillRect(QRect(0, 0, 3, height()), colours.primary);
    }
    painter.setFont(titleFont());
    painter.setPen(highlighted() ? colours.primary : colours.text);
    // The insets of 16 and 8 are the 24 px that titleFont() subtracts from the width; change them
    // together.
    painter.drawText(rect().adjusted(16, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, title());
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Acts on release and only inside the entry, so a press can be dragged off to cancel it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) onClick_(index_);
  }

 private:
  // 14 px, smaller down to 11 px where a language's title would not fit the entry.
  QFont titleFont() const {
    QFont f = font();
    // Set before measuring, since bold text is wider and may need a smaller size than the plain
    // one.
    f.setBold(highlighted());
    const int room = width() - 24;
    // Stops at the first size that fits; if none does, the font keeps the last one tried, 11 px.
    for (int size = 14; size >= 11; --size) {
      f.setPixelSize(size);
      if (QFontMetrics(f).horizontalAdvance(title()) <= room) break;
    }
    return f;
  }

  int index_;
  core::Rx<int>& selected_;
  std::function<void(int)> onClick_;
  QWidget* badge_ = nullptr;
};

// Shared by the cross and both footer buttons. Does nothing when the page's window is not a
// dialog.
void closeDialogOf(QWidget* page) {
  if (auto* dialog = qobject_cast<QDialog*>(page->window())) dialog->reject();
}

// `filled` changes the look only: both buttons reject the dialog, so its result does not tell
// confirm from cancel.
QPushButton* footerButton(const QString& text, const char* name, bool filled, QWidget* page) {
  const RowColours colours = RowColours::current();
  auto* button = new QPushButton(text);
  button->setObjectName(QString::fromLatin1(name));
  button->setCursor(Qt::PointingHandCursor);
  button->setMinimumSize(88, 34);
  button->setStyleSheet(
      filled ? QStringLiteral(
                   "QPushButton { background: %1; color: white; border: none; border-radius: 6px; font-size: 14px; }")
                   .arg(colours.primary.name())
             : QStringLiteral("QPushButton { background: transparent; color: %1; border: none; font-size: 14px; }")
                   .arg(colours.text.name()));
  QObject::connect(button, &QPushButton::clicked, page, [page] { closeDialogOf(page); });
  return button;
}

}  // namespace

AppSystemSettingsPage::AppSystemSettingsPage(QWidget* parent) : GetPageView(parent) {
  can_back_ = true;
  rebuilds_on_language_change_ = true;
  // Without a root navigator the main window stays unset; the dialog then keeps its size and
  // positions are measured from the screen's top.
  if (core::Navigator* root = core::Navigator::root()) mainWindow_ = root->window();
  if (mainWindow_) mainWindow_->installEventFilter(this);
  if (auto* theme = core::tryFind<shell::AppThemeController>())
    connect(theme, &shell::AppThemeController::updated, this, [this] { requestRebuild(); });
}

AppSystemSettingsPage::~AppSystemSettingsPage() {
  if (mainWindow_) mainWindow_->removeEventFilter(this);
}

core::RouteEntry AppSystemSettingsPage::routeEntry() {
  core::RouteEntry entry;
  entry.name = QString::fromLatin1(kRoute);
  entry.page = [] { return new AppSystemSettingsPage; };
  entry.binding = [] { AppSystemSettingsBinding::dependencies(); };
  return entry;
}

bool AppSystemSettingsPage::eventFilter(QObject* watched, QEvent* event) {
  // The dialog is a window of its own and gets no resize from the main window, hence the filter.
  // The event is still passed on to the base class.
  if (watched == mainWindow_ && event->type() == QEvent::Resize) {
    fitDialog();
    requestRebuild();
  }
  return GetPageView::eventFilter(watched, event);
}

void AppSystemSettingsPage::fitDialog() {
  QWidget* dialog = window();
  // When the page sits in the main window itself, resizing it here would raise the very resize
  // event that leads back to this method.
  if (!mainWindow_ || !dialog || dialog == mainWindow_) return;
  // A main window of 1200 x 800 gives a dialog of 960 x 760, centred over it.
  QRect area(QPoint(), QSize(int(mainWindow_->width() * 0.8), int(mainWindow_->height() * 0.95)));
  area.moveCenter(mainWindow_->geometry().center());
  dialog->setGeometry(area);
}

// The widget's top in the main window's coordinates. It goes through screen coordinates because
// the page is usually in another window, and it shrinks as the column scrolls down. The snapshot
// and selectCategory() both rely on this origin.
double AppSystemSettingsPage::windowTop(const QWidget* widget) const {
  const int origin = mainWindow_ ? mainWindow_->mapToGlobal(QPoint(0, 0)).y() : 0;
  return widget->mapToGlobal(QPoint(0, 0)).y() - origin;
}

QWidget* AppSystemSettingsPage::buildLayout() {
  AppSystemSettingsLogic& logic = controller();
  AppSystemSettingsState& state = logic.state();
  // An animation or rest timer of the previous layout must not run on into the new one. With the
  // timer cancelled nothing else would clear isUserScrolling, so it is reset here; otherwise
  // scrolling would no longer move the highlight.
  scroll_.stop();
  rest_.cancel();
  state.isUserScrolling = false;
  // The rows are built afresh, so an open nickname editor is closed with the old ones.
  nicknameEditing_.set(false);
  // Texts the state holds already translated are read again in the current language.
  logic.updateLanguageDisplayString();
  logic.refreshTrayCloseActionState();
  const RowColours colours = RowColours::current();
  const shell::AppThemeData theme = currentTheme();

  auto* root = new QWidget;
  root->setObjectName(QStringLiteral("systemSettingsPage"));
  auto* column = new QVBoxLayout(root);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(20, 14, 14, 14);
  auto* title = system_settings::plainLabel(shell::trKey("系统设置"), 18, colours.text);
  title->setObjectName(QStringLiteral("systemSettingsTitle"));
  title->setStyleSheet(title->styleSheet() + QStringLiteral(" font-weight: bold;"));
  header->addWidget(title);
  header->addStretch();
  auto* close = new QPushButton(QStringLiteral("✕"));
  close->setObjectName(QStringLiteral("systemSettingsClose"));
  close->setFlat(true);
  close->setFixedSize(28, 28);
  close->setToolTip(shell::trKey("关闭"));
  close->setAccessibleName(shell::trKey("关闭"));
  close->setCursor(Qt::PointingHandCursor);
  close->setStyleSheet(QStringLiteral("font-size: 18px; border: none; color: %1;").arg(colours.text.name()));
  connect(close, &QPushButton::clicked, root, [this] { closeDialogOf(this); });
  header->addWidget(close);
  column->addLayout(header);
  column->addWidget(system_settings::divider());

  auto* body = new QHBoxLayout;
  body->setSpacing(0);
  body->addWidget(buildCategoryList(state));
  auto* line = new QWidget;
  line->setFixedWidth(1);
  line->setAttribute(Qt::WA_StyledBackground);
  line->setStyleSheet(QStringLiteral("background: %1;").arg(colours.divider.name()));
  body->addWidget(line);
  body->addWidget(buildColumn(logic, state), 1);
  column->addLayout(body, 1);

  column->addWidget(system_settings::divider());
  auto* footer = new QHBoxLayout;
  footer->setContentsMargins(20, 10, 20, 12);
  footer->addStretch();
  footer->addWidget(footerButton(shell::trKey("取消"), "systemSettingsCancel", false, this));
  footer->addWidget(footerButton(shell::trKey("确定"), "systemSettingsConfirm", true, this));
  column->addLayout(footer);
  (void)theme;

  // The state keeps this function, possibly longer than the page lives, so it holds the page
  // weakly and answers nothing once the page or its column is gone.
  state.scrollSnapshot =
      [self = QPointer<AppSystemSettingsPage>(this)]() -> std::optional<system_settings::ScrollSnapshot> {
    if (!self || !self->column_) return std::nullopt;
    QScrollBar* bar = self->column_->verticalScrollBar();
    system_settings::ScrollSnapshot snapshot;
    snapshot.offset = bar->value();
    snapshot.maxOffset = bar->maximum();
    snapshot.viewport = self->column_->viewport()->height();
    for (const QPointer<QWidget>& section : self->sections_) {
      if (!section) {
        // A missing section keeps its place as an empty entry, so positions in the list still
        // equal category indexes.
        snapshot.sections.push_back(std::nullopt);
        continue;
      }
      snapshot.sections.push_back(system_settings::SectionBox{self->windowTop(section), double(section->height())});
    }
    return snapshot;
  };
  return root;
}

QWidget* AppSystemSettingsPage::buildCategoryList(AppSystemSettingsState& state) {
  auto* list = new QWidget;
  list->setObjectName(QStringLiteral("categoryList"));
  list->setFixedWidth(kCategoryListWidth);
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, 8, 0, 8);
  column->setSpacing(0);
  // Each entry reports its own index on a click, and selectCategory() does the rest.
  for (int i = 0; i < AppSystemSettingsState::kCategoryCount; ++i)
    column->addWidget(new CategoryEntry(i, state.selectedCategoryIndex, [this](int index) { selectCategory(index); }));
  column->addStretch();
  return list;
}

// Builds the sections of all categories one below the other; choosing a category scrolls to its
// section and hides nothing.
QWidget* AppSystemSettingsPage::buildColumn(AppSystemSettingsLogic& logic, AppSystemSettingsState& state) {
  const RowColours colours = RowColours::current();
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("settingsColumn"));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(20, 12, 20, 20);
  column->setSpacing(20);
  const system_settings::CategoryContext context{logic, state, this, nicknameEditing_};
  for (int i = 0; i < AppSystemSettingsState::kCategoryCount; ++i) {
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("section%1").arg(i));
    auto* rows = new QVBoxLayout(section);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto* titleLine = new QHBoxLayout;
    auto* title = system_settings::plainLabel(shell::trKey(kCategoryTitles[i]), 16, colours.text);
    title->setObjectName(QStringLiteral("sectionTitle"));
    title->setStyleSheet(title->styleSheet() + QStringLiteral(" font-weight: bold;"));
    titleLine->addWidget(title);
    if (i == kAboutIndex) titleLine->addWidget(system_settings::updateBadgeDot(), 0, Qt::AlignTop);
    titleLine->addStretch();
    rows->addLayout(titleLine);
    rows->addSpacing(6);
    rows->addWidget(system_settings::divider());
    for (QWidget* row : kBuilders[i](context)) rows->addWidget(row);
    // Replaces the section of the previous layout, so a click and the snapshot refer to the
    // widgets now on screen.
    sections_[size_t(i)] = section;
    column->addWidget(section);
  }
  // Takes up spare height, so the sections stay together at the top when the column is shorter
  // than the viewport.
  column->addStretch();
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("settingsScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(content);
  scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  // Fires for the user's scrolling and for the animation's steps alike; onScrolled() tells them
  // apart by the flag.
  connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { onScrolled(); });
  column_ = scroll;
  return scroll;
}

void AppSystemSettingsPage::onScrolled() {
  // Checked when the scroll happens, not when the delayed call runs, so steps of a click's
  // animation never queue a highlight update.
  if (controller().state().isUserScrolling) return;
  // One call per update, 50 ms later; none once the page is gone.
  core::Clock::instance().singleShot(kHighlightDelay, this, [this] { controller().updateSelectedCategoryOnScroll(); });
}

void AppSystemSettingsPage::selectCategory(int index) {
  AppSystemSettingsState& state = controller().state();
  state.selectedCategoryIndex.set(index);
  // Set before the bar moves, so that even the first step of the animation is ignored and the
  // clicked category stays selected.
  state.isUserScrolling = true;
  QWidget* target = index >= 0 && index < int(sections_.size()) ? sections_[size_t(index)].data() : nullptr;
  if (!target || !column_) return;
  QScrollBar* bar = column_->verticalScrollBar();
  const int start = bar->value();
  // The section's place in the window plus the current offset gives its place in the column; the
  // header band is taken off so that it ends up below the header.
  const double wanted = start + windowTop(target) - system_settings::kHeaderBand;
  // The last sections may be too short to reach the top: a wanted offset of 1100 with a maximum of
  // 900 scrolls to 900.
  const int end = int(std::lround(std::clamp(wanted, 0.0, double(bar->maximum()))));
  // A second click can come while the first one's rest is pending; its timer would otherwise clear
  // the flag in the middle of the new animation.
  rest_.cancel();
  scroll_.start(
      this, kScrollAnimation, QEasingCurve(QEasingCurve::InOutCubic),
      [bar = QPointer<QScrollBar>(bar), start, end](double eased) {
        // From 200 to 600, an eased value of 0.5 sets 400. The bar is held weakly because a
        // rebuild may delete it during the animation.
        if (bar) bar->setValue(int(std::lround(start + (end - start) * eased)));
      },
      [this] {
        // The flag outlasts the final step by kScrollRest, so scroll changes that still follow it
        // do not move the highlight.
        rest_ = core::Clock::instance().singleShot(kScrollRest, this,
                                                   [this] { controller().state().isUserScrolling = false; });
      });
}

}  // namespace pages
