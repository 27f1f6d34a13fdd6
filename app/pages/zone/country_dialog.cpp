/*
 * Shows the region list in a modal dialog and gives the chosen code back to a waiting coroutine.
 * showCountryDialog creates the controller, starts loading the list and opens the dialog, which
 * may still be empty. The dialog listens to the controller's data and letters and rebuilds its
 * rows and index when they change. Rows and the close button report to the controller, whose
 * onChosen callback stores the answer and closes the dialog. Search, taps and drags only move the
 * scroll bar, to offsets the controller works out.
 */
#include "pages/zone/country_dialog.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/coro.h"
#include "core/dialogs.h"
#include "core/navigator.h"
#include "pages/chrome/theme_access.h"
#include "pages/login/ui_language.h"
#include "shell/brand/app_global.h"
#include "translations/app_translation_service.h"
#include "translations/tr.h"

namespace pages {

namespace {

// A row that chooses its entry on a click anywhere in it.
class ClickRow final : public QWidget {
 public:
  explicit ClickRow(std::function<void()> onClick) : onClick_(std::move(onClick)) { setCursor(Qt::PointingHandCursor); }

 protected:
  void mouseReleaseEvent(QMouseEvent*) override { onClick_(); }

 private:
  std::function<void()> onClick_;
};

// One letter of the index: a tap jumps to its group, a vertical drag follows the finger.
class LetterCell final : public QLabel {
 public:
  LetterCell(const QString& letter, int index, CountryDialog* dialog)
      : QLabel(letter), index_(index), dialog_(dialog) {
    // The width equals the fixed width of the letter column.
    setFixedSize(35, 23);
    setAlignment(Qt::AlignCenter);
    QFont font = this->font();
    font.setPixelSize(16);
    setFont(font);
  }

 protected:
  void mousePressEvent(QMouseEvent*) override { jump(dialog_->logic().letterOffset(index_)); }
  // After a press Qt keeps sending the moves to this cell, even when the pointer is over another
  // one. The position is therefore taken on the screen and turned into a group by dragIndex, not
  // by this cell's own index.
  void mouseMoveEvent(QMouseEvent* event) override {
    const int screenHeight = screen() ? screen()->geometry().height() : 0;
    // 120 is the top margin of letterLayout_, which holds no letters; the two numbers must change
    // together.
    const auto index = dialog_->logic().dragIndex(int(event->globalPosition().y()),
                                                  dialog_->letterColumn()->height() - 120, screenHeight);
    if (index) jump(dialog_->logic().letterOffset(*index));
  }

 private:
  void jump(std::optional<int> offset) {
    // The scroll bar limits the value to its own range, so an offset near the end of the list
    // stops at the bottom.
    if (offset) dialog_->list()->verticalScrollBar()->setValue(*offset);
  }
  int index_;
  CountryDialog* dialog_;
};

}  // namespace

// Persian counts from either language, Arabic only from the UI language.
bool CountryDialog::indexOnTheLeft(const QString& uiLanguage, const QString& deviceLanguage) {
  return deviceLanguage == QStringLiteral("fa") || uiLanguage == QStringLiteral("fa") ||
         uiLanguage == QStringLiteral("ar");
}

CountryDialog::CountryDialog(std::shared_ptr<AppZoneLogic> logic, QWidget* parent)
    : QDialog(parent), logic_(std::move(logic)) {
  const shell::AppThemeData theme = currentTheme();
  setModal(true);
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setObjectName(QStringLiteral("countryDialog"));
  setStyleSheet(QStringLiteral("#countryDialog { background: %1; border-radius: 16px; }")
                    .arg(colourOf(theme.scaffoldBackground).name()));
  // Takes 80% of the free area of the parent's screen, or of the primary screen without a parent.
  // With no screen at all the size is left to Qt.
  if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
    resize(screen->availableGeometry().size() * 0.8);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* titleBar = new QWidget;
  titleBar->setObjectName(QStringLiteral("titleBar"));
  titleBar->setFixedHeight(56);
  titleBar->setStyleSheet(QStringLiteral("#titleBar { background: %1; border-top-left-radius: 16px; "
                                         "border-top-right-radius: 16px; }")
                              .arg(colourOf(theme.primary).name()));
  auto* titleRow = new QHBoxLayout(titleBar);
  titleRow->setContentsMargins(8, 0, 8, 0);
  auto* close = new QPushButton(QStringLiteral("✕"));
  close->setObjectName(QStringLiteral("close"));
  close->setFlat(true);
  close->setStyleSheet(QStringLiteral("QPushButton { color: white; border: none; font-size: 18px; }"));
  // Closing goes through the controller as well, as a choice of nothing, so there is one way out
  // for both cases.
  connect(close, &QPushButton::clicked, this, [this] { logic_->setRegionInfo(std::nullopt); });
  auto* title = new QLabel(shell::trKey("选择地区"));
  title->setStyleSheet(QStringLiteral("color: white; font-size: 18px;"));
  title->setAlignment(Qt::AlignCenter);
  titleRow->addWidget(close);
  titleRow->addWidget(title, 1);
  // An empty space as wide as the close button balances the row and keeps the title in the middle.
  titleRow->addSpacing(close->sizeHint().width());
  column->addWidget(titleBar);

  // The app name is read once and not listened to, so it must be in the state before the dialog is
  // built.
  auto* notice = new QLabel(shell::trParams(
      "@name将根据您所在国家/地区的数据隐私法律保护和管理你的信息。请确保您选择的区域与您使用该设备的区域相同",
      {{"name", logic_->state().appName.value()}}));
  notice->setWordWrap(true);
  notice->setStyleSheet(QStringLiteral("font-size: 14px; color: #555;"));
  notice->setContentsMargins(15, 10, 15, 0);
  column->addWidget(notice);

  auto* searchBox = new QWidget;
  searchBox->setObjectName(QStringLiteral("searchBox"));
  searchBox->setStyleSheet(QStringLiteral("#searchBox { background: rgba(128,128,128,77); border-radius: 20px; }"));
  auto* searchRow = new QHBoxLayout(searchBox);
  searchRow->setContentsMargins(5, 0, 5, 0);
  auto* glass = new QLabel(QStringLiteral("○"));
  glass->setStyleSheet(QStringLiteral("color: grey; font-size: 16px;"));
  search_ = new QLineEdit;
  search_->setObjectName(QStringLiteral("search"));
  search_->setPlaceholderText(shell::trKey("搜索"));
  search_->setFrame(false);
  search_->setFixedSize(200, 35);
  search_->setStyleSheet(QStringLiteral("background: transparent; font-size: 17px;"));
  searchRow->addWidget(glass);
  searchRow->addWidget(search_);
  searchRow->addStretch();
  auto* searchHolder = new QHBoxLayout;
  searchHolder->setContentsMargins(18, 10, 18, 10);
  searchHolder->addWidget(searchBox);
  column->addLayout(searchHolder);

  auto* listArea = new QWidget;
  auto* listRow = new QHBoxLayout(listArea);
  listRow->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea;
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  letters_ = new QWidget;
  letters_->setFixedWidth(35);
  letterLayout_ = new QVBoxLayout(letters_);
  letterLayout_->setContentsMargins(0, 120, 0, 0);
  letterLayout_->setSpacing(0);
  // Without a chosen locale the UI language is empty, and the device language alone decides the
  // side.
  const QString uiLanguage = shell::AppTranslationService::currentLocale()
                                 ? QString::fromStdString(shell::AppTranslationService::currentLocale()->language)
                                 : QString();
  // The system locale name has the form language_COUNTRY, so the part before the underscore is the
  // language: fa_IR gives fa.
  if (indexOnTheLeft(uiLanguage, QLocale::system().name().section(QLatin1Char('_'), 0, 0))) {
    listRow->addWidget(letters_);
    listRow->addWidget(scroll_, 1);
  } else {
    listRow->addWidget(scroll_, 1);
    listRow->addWidget(letters_);
  }
  column->addWidget(listArea, 1);

  // The text must be stored first, since firstMatchOffset reads it from the state. Without a
  // match, or with an emptied box, the list stays where it is.
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    logic_->state().content.set(text);
    if (const auto offset = logic_->firstMatchOffset()) scroll_->verticalScrollBar()->setValue(*offset);
  });
  logic_->state().data.listen(this, [this](const auto&) { rebuildList(); });
  logic_->state().letters.listen(this, [this](const auto&) { rebuildLetters(); });
  // The answer is stored before done(), because done() emits finished and the handler in
  // showCountryDialog reads the answer there.
  logic_->onChosen = [this](std::optional<QString> code) {
    answer_ = std::move(code);
    done(answer_ ? QDialog::Accepted : QDialog::Rejected);
  };
  // Shows what the state already holds, in case the list was loaded before the listeners were
  // added.
  rebuildList();
  rebuildLetters();
}

// Builds all headings and rows anew in a separate widget and then swaps it in, so no row of an
// earlier list is kept.
void CountryDialog::rebuildList() {
  const shell::AppThemeData theme = currentTheme();
  const bool faldor = shell::AppGlobal::packageInfo().appName == "Faldor";
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(20, 0, 0, 0);
  column->setSpacing(0);
  for (const auto& group : logic_->state().data.value()) {
    auto* heading = new QLabel(group.name.toUpper());
    heading->setContentsMargins(0, 8, 0, 8);
    heading->setStyleSheet(QStringLiteral("font-weight: 700; color: %1;")
                               .arg(colourOf(faldor ? theme.primary : shell::AppGlobal::brandTheme().primaryColor).name()));
    column->addWidget(heading);
    for (const auto& entry : group.listData) {
      // The code is copied into the callback, so the row does not depend on the list entry after
      // this loop. An entry without a code is shown, but a click on it does nothing.
      auto* row = new ClickRow([this, code = entry.city_code] {
        if (code && !code->isEmpty()) logic_->setRegionInfo(code);
      });
      row->setFixedHeight(46);
      auto* line = new QHBoxLayout(row);
      line->setContentsMargins(10, 0, 0, 0);
      // An entry without a name keeps an empty row, as firstMatchOffset counts it in the offsets
      // of the entries after it.
      auto* name = new QLabel(entry.name.value_or(QString()));
      name->setStyleSheet(QStringLiteral("font-size: 16px;"));
      line->addWidget(name);
      column->addWidget(row);
    }
  }
  column->addStretch();
  // The scroll area takes ownership of the new content and deletes the old one with its rows.
  scroll_->setWidget(content);
}

void CountryDialog::rebuildLetters() {
  // takeAt hands over the layout item but does not delete its widget, so both are deleted here.
  // The closing stretch has no widget, and deleting null does nothing.
  while (QLayoutItem* item = letterLayout_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const auto& letters = logic_->state().letters.value();
  // There is one letter for each group in the same order, so the position of a letter is also its
  // group index.
  for (size_t i = 0; i < letters.size(); ++i) letterLayout_->addWidget(new LetterCell(letters[i], int(i), this));
  letterLayout_->addStretch();
}

QCoro::Task<std::optional<QString>> showCountryDialog(AppZoneArg) {
  core::Locator& locator = core::Locator::global();
  auto logic = std::make_shared<AppZoneLogic>();
  locator.put<AppZoneLogic>(logic);
  // Loading runs beside the dialog and is not awaited, so a slow answer does not delay opening;
  // the rows appear when the data arrives.
  core::launch(logic->getRegionList(std::string(uiIsChinese() ? "tolwarden_country_zh" : "tolwarden_country_en")), "region dialog list");
  auto* dialog = new CountryDialog(logic, core::Navigator::root() ? core::Navigator::root()->window() : nullptr);
  QPointer<CountryDialog> guard(dialog);
  std::optional<QString> answer;
  // The answer is copied as the dialog finishes, so the dialog need not be read after the wait. A
  // close that bypasses the controller, such as the Escape key, also ends here and leaves the
  // answer empty.
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, &answer] { answer = dialog->answer(); });
  auto shown = core::execDialog(dialog);
  co_await shown;
  // The registration lasts only as long as the dialog is shown, so the next opening starts with a
  // new controller.
  locator.deleteInstance<AppZoneLogic>();
  co_return answer;
}

}  // namespace pages
