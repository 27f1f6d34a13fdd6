#include "pages/login/app_login_page.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/coro.h"
#include "core/dialogs.h"
#include "core/navigator.h"
#include "core/overlay_messages.h"
#include "pages/app_language_setting/language_dialog.h"
#include "pages/chrome/theme_access.h"
#include "pages/chrome/window_button.h"
#include "pages/chrome/window_drag.h"
#include "pages/login/login_controls.h"
#include "pages/login/login_geometry_shared.h"
#include "pages/login/login_panels.h"
#include "pages/login/ui_language.h"
#include "pages/login/widgets/floating_polygons.h"
#include "shell/brand/app_global.h"
#include "shell/regions/country_name_utils.h"
#include "shell/startup/app_pages.h"
#include "shell/startup/window_state_manager.h"
#include "translations/tr.h"
#include "widgets/page_share_dialogs/page_share_dialog_parts.h"

namespace pages {

LoginEdition LoginEdition::current() { return {shell::AppGlobal::packageInfo().appName}; }
bool LoginEdition::wholePagePolygons() const { return corvane() && loginPolygonFieldConfig().coverWholeLoginPage; }

int LoginGeometry::pexoCardWidth(int windowWidth) { return std::clamp(int(windowWidth * 0.48), 380, 520); }
QSize LoginGeometry::faldorPanel(QSize window) {
  return {std::min(int(window.width() * 0.72), 480), std::min(int(window.height() * 0.78), 340)};
}
int LoginGeometry::faldorFieldWidth(int panelWidth) { return std::min(panelWidth - 96, 378); }
int LoginGeometry::corvaneInset(int panelWidth) { return LoginGeometryShared::corvaneInset(panelWidth); }
int LoginGeometry::historyHeight(size_t entries) { return std::min(int(entries) * 48, 260); }

QRect LoginGeometry::historyDefault(QRect input, QRect column, int listHeight, int windowHeight) {
  const int top = column.top() + AppLoginPage::kStripHeight + historyTopOff(input);
  return {column.left() + 20, top, std::max(0, column.width() - 40), std::clamp(windowHeight - top, 0, listHeight)};
}

QRect LoginGeometry::historyFollowing(QRect inputInStack, QRect stack, int listHeight, int windowHeight, int topOff) {
  const int offset = topOff == 0 ? 10 : topOff;
  const int frameTop = inputInStack.top() + inputInStack.height() + 6;
  const int room = std::max(0, windowHeight - stack.top() - frameTop - 12);
  return {stack.left() + inputInStack.left() + 20, stack.top() + frameTop + offset,
          std::max(0, inputInStack.width() - 40), std::min(listHeight, room)};
}

QRect LoginGeometry::historyInline(QRect input, int cardWidth, int listHeight) {
  return {input.left(), input.top() + input.height(), std::max(0, cardWidth - 80), listHeight};
}

// The account history: a raised card of rows (badge, account, tick, delete).
class AccountHistoryList final : public QFrame {
 public:
  explicit AccountHistoryList(AppLoginLogic& logic, QWidget* parent) : QFrame(parent), logic_(logic) {
    setObjectName(QStringLiteral("accountHistory"));
    setStyleSheet(QStringLiteral("#accountHistory { background: white; border: 1px solid #d6dae0; border-radius: 12px; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    scroll_ = new QScrollArea;
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setStyleSheet(QStringLiteral("background: transparent;"));
    column->addWidget(scroll_);
    logic.state().accountInfoList.listen(this, [this](const auto&) { rebuild(); });
    logic.state().account.listen(this, [this](const auto&) { rebuild(); });
    rebuild();
  }
  int contentHeight() const { return LoginGeometry::historyHeight(logic_.state().accountInfoList.size()) + 10; }

 private:
  void rebuild() {
    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    const auto& list = logic_.state().accountInfoList.value();
    for (size_t i = 0; i < list.size(); ++i) {
      const auto entry = list[i];
      if (i > 0) {
        auto* divider = new QFrame;
        divider->setFixedHeight(1);
        divider->setStyleSheet(QStringLiteral("background: #eceef1; margin-left: 16px; margin-right: 16px;"));
        rows->addWidget(divider);
      }
      auto* row = new ClickLabel(QString(), [this, entry] { logic_.selectAccountInfo(entry); });
      row->setObjectName(QStringLiteral("historyRow"));
      row->setFixedHeight(47);
      auto* line = new QHBoxLayout(row);
      line->setContentsMargins(12, 0, 8, 0);
      auto* badge = new QLabel(QStringLiteral("●"));
      badge->setFixedSize(26, 26);
      badge->setAlignment(Qt::AlignCenter);
      badge->setStyleSheet(QStringLiteral("background: #e8eef6; border-radius: 13px; font-size: 12px;"));
      auto* account = new QLabel(QString::fromStdString(entry->account));
      account->setStyleSheet(QStringLiteral("font-size: 14px;"));
      line->addWidget(badge);
      line->addWidget(account, 1);
      if (entry->account == logic_.state().account.value()) {
        auto* tick = new QLabel(QStringLiteral("✓"));
        tick->setStyleSheet(QStringLiteral("color: %1; font-size: 16px;").arg(colourOf(currentTheme().primary).name()));
        line->addWidget(tick);
      }
      auto* remove = new QToolButton;
      remove->setObjectName(QStringLiteral("deleteRecord"));
      remove->setText(QStringLiteral("✕"));
      remove->setToolTip(shell::trKey("删除"));
      remove->setAutoRaise(true);
      QObject::connect(remove, &QToolButton::clicked, row,
                       [this, entry] { core::launch(logic_.deleteAccountInfo(entry), "delete record"); });
      line->addWidget(remove);
      rows->addWidget(row);
    }
    rows->addStretch();
    scroll_->setWidget(content);
  }

  AppLoginLogic& logic_;
  QScrollArea* scroll_ = nullptr;
};

namespace {

QLabel* linkText(const QString& text) {
  auto* label = new QLabel(text);
  label->setStyleSheet(
      QStringLiteral("color: %1; font-weight: 700; font-size: 14px;").arg(colourOf(currentTheme().primary).name()));
  label->setCursor(Qt::PointingHandCursor);
  return label;
}

QString appTitle(const char* key) {
  return shell::trParams(key, {{"AppName", shell::trKey(shell::AppGlobal::packageInfo().appName)}});
}

QToolButton* captionGlyph(const QString& glyph, const QString& tooltip) {
  auto* button = new QToolButton;
  button->setText(glyph);
  button->setToolTip(tooltip);
  button->setFixedSize(WindowButton::kWidth, AppLoginPage::kStripHeight);
  button->setAutoRaise(true);
  button->setStyleSheet(QStringLiteral("QToolButton { border: none; color: #70757c; font-size: 17px; }"
                                       "QToolButton:hover { background: rgba(0,0,0,25); }"));
  return button;
}

}  // namespace

AppLoginPage::AppLoginPage(QWidget* parent) : GetPageView(parent) {
  can_back_ = false;
  can_blank_ = true;
  // Typed account and password are the controller's state: a rebuild keeps them.
  rebuilds_on_language_change_ = true;
}

bool AppLoginPage::openFilePlayerFromLogin() {
  return QProcess::startDetached(QCoreApplication::applicationFilePath(), {QStringLiteral("--file-player")});
}

QWidget* AppLoginPage::buildLayout() {
  edition_ = LoginEdition::current();
  AppLoginLogic& logic = controller();
  auto* root = new QWidget;
  root_ = root;
  root->setObjectName(QStringLiteral("loginPage"));
  root->installEventFilter(this);
  root->setAutoFillBackground(true);
  QPalette palette = root->palette();
  palette.setColor(QPalette::Window, colourOf(currentTheme().scaffoldBackground));
  root->setPalette(palette);
  if (edition_.wholePagePolygons()) wholePage_ = makeWholePagePolygonBackground(currentTheme().isDark(), palette.color(QPalette::Window));
  if (wholePage_) wholePage_->setParent(root);
  auto* layers = new QVBoxLayout(root);
  layers->setContentsMargins(0, 0, 0, 0);
  layers->addWidget(edition_.pexo() ? buildPexoMainContent(logic) : buildMainContent(logic));

  strip_ = new QWidget(root);
  strip_->setObjectName(QStringLiteral("dragStrip"));
  strip_->setCursor(Qt::SizeAllCursor);
  new WindowDrag(strip_, [] {
    shell::WindowStateManager::instance().savePositionForKey(QString::fromLatin1(shell::WindowStateManager::kLoginPlace));
  });
  buttons_ = buildTitleButtons();
  buttons_->setParent(root);
  history_ = new AccountHistoryList(logic, root);
  history_->hide();
  logic.state().showAccountMenu.listen(history_, [this](bool) { placeOverlays(); });
  logic.state().accountInfoList.listen(history_, [this](const auto&) { placeOverlays(); });
  core::launch(
      [](QPointer<AppLoginLogic> controller) -> QCoro::Task<void> {
        if (controller) controller->onReady();
        co_return;
      }(core::guard(&logic)),
      "login page ready");
  return root;
}

void AppLoginPage::resizeEvent(QResizeEvent* event) {
  GetPageView::resizeEvent(event);
  placeOverlays();
}

bool AppLoginPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == root_ && event->type() == QEvent::Resize) placeOverlays();
  return GetPageView::eventFilter(watched, event);
}

void AppLoginPage::placeOverlays() {
  if (!root_) return;
  const int width = root_->width();
  if (wholePage_) {
    wholePage_->setGeometry(root_->rect());
    wholePage_->lower();
  }
  if (strip_) strip_->setGeometry(0, 0, width, kStripHeight);
  if (buttons_) {
    buttons_->adjustSize();
    buttons_->move(width - buttons_->width(), 0);
    buttons_->raise();
  }
  if (!history_) return;
  AppLoginLogic* logic = core::Locator::global().tryFind<AppLoginLogic>();
  if (!logic || !logic->state().showAccountMenu.value() || !accountAnchor_ || !accountAnchor_->isVisible()) {
    history_->hide();
    return;
  }
  const QRect input(accountAnchor_->mapTo(root_, QPoint(0, 0)), accountAnchor_->size());
  const int listHeight = history_->contentHeight();
  QRect place;
  if (pexoCard_) {
    place = LoginGeometry::historyInline(input, pexoCard_->width(), listHeight);
  } else if (faldorStack_) {
    const QRect stack(faldorStack_->mapTo(root_, QPoint(0, 0)), faldorStack_->size());
    const QRect inputInStack(accountAnchor_->mapTo(faldorStack_, QPoint(0, 0)), accountAnchor_->size());
    place = LoginGeometry::historyFollowing(inputInStack, stack, listHeight, root_->height(), int(logic->state().topOff));
  } else {
    if (!loginColumn_) {
      history_->hide();
      return;
    }
    logic->state().topOff = LoginGeometry::historyTopOff(input);
    place = LoginGeometry::historyDefault(input, QRect(loginColumn_->mapTo(root_, QPoint(0, 0)), loginColumn_->size()),
                                          listHeight, root_->height());
  }
  history_->setGeometry(place);
  history_->show();
  history_->raise();
}

void AppLoginPage::onBlankTap() {
  if (!core::Locator::global().isRegistered<AppLoginLogic>()) AppLoginBinding();
  controller().onBlankTap();
  GetPageView::onBlankTap();
}

QWidget* AppLoginPage::buildTitleButtons() {
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("titleButtons"));
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(0);
  if (edition_.filePlayerButton()) {
    auto* player = captionGlyph(QStringLiteral("▶"), shell::trKey("文件播放器"));
    player->setObjectName(QStringLiteral("filePlayerButton"));
    connect(player, &QToolButton::clicked, row, [] {
      if (!openFilePlayerFromLogin()) (void)core::Snack::show(shell::trKey("打开文件播放器失败"), shell::trKey("提示"));
    });
    line->addWidget(player);
  }
  // A globe, drawn: no script's letter stands for every language.
  auto* language = captionGlyph(QString(), shell::trKey("设置语言"));
  language->setIcon(widgets::glyphIcon(widgets::DialogGlyph::globe, QColor(0x70, 0x75, 0x7c), 20));
  language->setIconSize(QSize(20, 20));
  language->setObjectName(QStringLiteral("languageButton"));
  connect(language, &QToolButton::clicked, row, [this] { showLanguageDialog(); });
  line->addWidget(language);
  auto* close = new WindowButton(CaptionIcon::close, QColor(0x70, 0x75, 0x7c), QColor::fromRgba(WindowButton::kCloseHover));
  close->setObjectName(QStringLiteral("closeButton"));
  close->setToolTip(shell::trKey("关闭"));
  connect(close, &QAbstractButton::clicked, row, [row] { row->window()->close(); });
  line->addWidget(close);
  return row;
}

void AppLoginPage::showLanguageDialog() { core::launch(openLanguageDialog(), "languageDialog"); }

QWidget* AppLoginPage::buildMainContent(AppLoginLogic& logic) {
  if (edition_.faldor()) return buildFaldorLoginPanel(logic);
  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(0);
  line->addWidget(buildLeftPanel(), 4);
  auto* column = new QWidget;
  column->setObjectName(QStringLiteral("loginColumn"));
  loginColumn_ = column;
  auto* inner = new QVBoxLayout(column);
  inner->setContentsMargins(0, kStripHeight, 0, 0);
  inner->addWidget(buildLoginContent(logic, false), 1);
  if (edition_.pageShareGuestButton()) {
    auto* share = new QPushButton(QStringLiteral("⇄  ") + shell::trKey("接收分享"));
    share->setObjectName(QStringLiteral("pageShareGuestButton"));
    share->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #c5cad1; border-radius: 16px; padding: 6px 16px; }"));
    connect(share, &QPushButton::clicked, column, [] {
      if (core::Navigator* root = core::Navigator::root()) root->pushNamed(QStringLiteral("/page_share_guest"));
    });
    inner->addWidget(share, 0, Qt::AlignHCenter);
    inner->addSpacing(24);
  }
  line->addWidget(column, 3);
  return row;
}

QWidget* AppLoginPage::buildLeftPanel() {
  if (edition_.corvane()) return makeCorvaneLeftPanel(currentTheme().isDark(), !edition_.wholePagePolygons());
  if (edition_.zelmora()) return makeZelmoraLeftPanel();
  if (edition_.tebrano()) return makeTebranoLeftPanel();
  return makeDefaultLeftPanel();
}

QWidget* AppLoginPage::buildLoginContent(AppLoginLogic& logic, bool faldorForm) {
  auto* views = new QStackedWidget;
  views->setObjectName(QStringLiteral("loginContent"));
  views->addWidget(buildQRCodeLogin(logic));
  views->addWidget(buildQuickLogin(logic));
  views->addWidget(buildPasswordLogin(logic, faldorForm));
  const bool qr = shell::AppGlobal::brandConfig().showQRLogin;
  const auto show = [views, qr, this](int value) {
    int v = value;
    if (!qr && v == AppLoginState::kQrView) v = AppLoginState::kPasswordForm;
    if (v != AppLoginState::kQrView && v != AppLoginState::kQuickLoginView) v = AppLoginState::kPasswordForm;
    views->setCurrentIndex(v);
    placeOverlays();
  };
  logic.state().loginState.listen(views, show);
  show(logic.state().loginState.value());
  return views;
}

QWidget* AppLoginPage::buildBottom(AppLoginLogic& logic) {
  if (!shell::AppGlobal::brandConfig().showQRLogin) return nullptr;
  auto* link = new ClickLabel(QString(), [&logic] { logic.state().loginState.set(AppLoginState::kQrView); });
  link->setObjectName(QStringLiteral("qrLink"));
  link->setText(shell::trKey("扫码登录"));
  link->setStyleSheet(linkText(QString())->styleSheet());
  return link;
}

QWidget* AppLoginPage::buildPasswordLogin(AppLoginLogic& logic, bool faldorForm) {
  auto* form = new QWidget;
  form->setObjectName(QStringLiteral("passwordForm"));
  auto* column = new QVBoxLayout(form);
  const int side = faldorForm ? 0 : 20;
  column->setContentsMargins(side, 0, side, 0);
  column->setSpacing(12);
  column->addStretch();
  auto* region = new QHBoxLayout;
  region->addWidget(makeCountry(logic, edition_.faldor()), 1);
  region->addWidget(new QLabel(QStringLiteral("◎")));
  region->setContentsMargins(0, 0, faldorForm ? 5 : 5, 0);
  column->addLayout(region);
  auto* title = new QLabel(appTitle("请使用\"@AppName\"APP账号登录"));
  title->setObjectName(QStringLiteral("formTitle"));
  title->setWordWrap(true);  // a long translated title wraps instead of running past the form
  title->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 600;").arg(faldorForm ? 18 : 20));
  title->setContentsMargins(faldorForm ? 0 : 5, 0, 0, 8);
  column->addWidget(title);
  FieldStyle style;
  if (faldorForm) {
    style.height = 42;
    style.background = currentTheme().isDark() ? QColor(255, 255, 255, 41) : QColor(255, 255, 255, 184);
    style.fontSize = 14;
    style.textOffsetY = -3;
    style.faldor = true;
  }
  auto* account = new AccountTextField(logic, style);
  accountAnchor_ = account;
  column->addWidget(account);
  column->addWidget(new PasswordTextField(logic, style));
  auto* marks = new QHBoxLayout;
  marks->addWidget(new RememberCheckBox(logic, faldorForm ? 14 : 13, !faldorForm, faldorForm ? 16 : 20));
  marks->addStretch();
  marks->addWidget(makeForgotButton(logic, faldorForm ? 14 : 13, !faldorForm));
  column->addLayout(marks);
  column->addWidget(faldorForm ? new LoginButton(logic, 40, 14, QMargins(), true)
                               : new LoginButton(logic, 44, 18, QMargins(30, 10, 30, 10)));
  if (QWidget* bottom = buildBottom(logic)) {
    column->addWidget(bottom, 0, Qt::AlignHCenter);
    column->addSpacing(35);
  }
  column->addStretch();
  if (!faldorForm) return form;
  faldorStack_ = form;
  // The Faldor fields are narrower than the card (its panel sets the width).
  auto* holder = new QWidget;
  auto* centred = new QHBoxLayout(holder);
  centred->setContentsMargins(0, 0, 0, 0);
  centred->addWidget(form);
  return holder;
}

QWidget* AppLoginPage::buildQRCodeLogin(AppLoginLogic& logic) {
  auto* view = new QWidget;
  view->setObjectName(QStringLiteral("qrView"));
  auto* column = new QVBoxLayout(view);
  column->addStretch();
  auto* title = new QLabel(appTitle("请使用\"@AppName\"APP扫码登录"));
  title->setAlignment(Qt::AlignCenter);
  title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
  column->addWidget(title);
  column->addSpacing(16);
  column->addWidget(makeQrPicture(200), 0, Qt::AlignHCenter);
  column->addSpacing(16);
  auto* back = new ClickLabel(shell::trKey("密码登录"), [&logic] { logic.state().loginState.set(AppLoginState::kPasswordForm); });
  back->setObjectName(QStringLiteral("passwordLink"));
  back->setStyleSheet(linkText(QString())->styleSheet());
  column->addWidget(back, 0, Qt::AlignHCenter);
  column->addStretch();
  return view;
}

QWidget* AppLoginPage::buildQuickLogin(AppLoginLogic& logic) {
  auto* view = new QWidget;
  auto* column = new QVBoxLayout(view);
  column->addStretch();
  auto* profile = new QLabel(QStringLiteral("◯"));
  profile->setFixedSize(120, 120);
  profile->setAlignment(Qt::AlignCenter);
  profile->setStyleSheet(QStringLiteral("background: #e6ebf1; border-radius: 60px; font-size: 48px;"));
  column->addWidget(profile, 0, Qt::AlignHCenter);
  column->addWidget(new LoginButton(logic, 44, 18, QMargins(30, 10, 30, 10)));
  auto* links = new QHBoxLayout;
  links->setContentsMargins(30, 0, 30, 0);
  if (shell::AppGlobal::brandConfig().showQRLogin) {
    auto* qr = new ClickLabel(shell::trKey("扫码登录"), [&logic] { logic.state().loginState.set(AppLoginState::kQrView); });
    qr->setStyleSheet(linkText(QString())->styleSheet());
    links->addWidget(qr);
  }
  links->addStretch();
  auto* password = new ClickLabel(shell::trKey("密码登录"), [&logic] { logic.state().loginState.set(AppLoginState::kPasswordForm); });
  password->setStyleSheet(linkText(QString())->styleSheet());
  links->addWidget(password);
  column->addLayout(links);
  column->addStretch();
  return view;
}

QWidget* AppLoginPage::buildPexoMainContent(AppLoginLogic& logic) {
  auto* background = makeEditionBackground(false);
  background->setObjectName(QStringLiteral("pexoBackground"));
  auto* centre = new QVBoxLayout(background);
  auto* card = new QFrame;
  card->setObjectName(QStringLiteral("pexoCard"));
  pexoCard_ = card;
  card->setStyleSheet(QStringLiteral("#pexoCard { background: rgba(255,255,255,215); border-radius: 24px; }"));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(40, 30, 40, 28);
  column->setSpacing(14);
  auto* chip = new ClickLabel(QString(), [&logic] { core::launch(logic.showCountryListLogic(), "region dialog"); });
  chip->setObjectName(QStringLiteral("pexoRegionChip"));
  chip->setFixedHeight(30);
  chip->setMaximumWidth(190);
  chip->setStyleSheet(QStringLiteral("background: rgba(255,255,255,200); border: 1px solid %1; border-radius: 15px; padding: 0 10px;")
                          .arg(colourOf(currentTheme().primary).name()));
  const auto chipText = [chip, &logic](const auto&) {
    const QString city = QString::fromStdString(logic.state().regionCity.value());
    const bool none = city.isEmpty() || city == QStringLiteral("请选择") || city == shell::trKey("请选择");
    chip->setText(QStringLiteral("◎ ") +
                  (none ? shell::trKey("选择地区")
                        : shell::CountryNameUtils::selectedDisplayName(logic.state().data.value(), city,
                                                                       QString::fromStdString(logic.state().regionCode.value()))) +
                  QStringLiteral(" ▾"));
  };
  logic.state().regionCity.listen(chip, chipText);
  chipText(0);
  column->addWidget(chip, 0, Qt::AlignRight);
  const QString brand = shell::trKey("Pexo");
  auto* title = new QLabel(uiIsChinese() ? QStringLiteral("请使用“") + brand + QStringLiteral("”APP账号登录")
                                         : QStringLiteral("Sign in with “") + brand + QStringLiteral("” app account"));
  title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 500; color: black;"));
  column->addWidget(title);
  FieldStyle style;
  style.background = Qt::white;
  auto* account = new AccountTextField(logic, style);
  accountAnchor_ = account;
  column->addWidget(account);
  column->addWidget(new PasswordTextField(logic, style));
  auto* marks = new QHBoxLayout;
  marks->addWidget(new RememberCheckBox(logic, 13, false, 18));
  marks->addStretch();
  marks->addWidget(makeForgotButton(logic, 13, false));
  column->addLayout(marks);
  column->addWidget(new LoginButton(logic, 46, 16, QMargins()));
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(card);
  row->addStretch();
  centre->addStretch();
  centre->addLayout(row);
  centre->addStretch();
  class Sizer final : public QObject {
   public:
    Sizer(QWidget* background, QWidget* card) : QObject(background), card_(card) { background->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Resize)
        card_->setFixedWidth(LoginGeometry::pexoCardWidth(static_cast<QWidget*>(watched)->width()));
      return false;
    }

   private:
    QWidget* card_;
  };
  new Sizer(background, card);
  return background;
}

QWidget* AppLoginPage::buildFaldorLoginPanel(AppLoginLogic& logic) {
  auto* background = makeEditionBackground(true);
  background->setObjectName(QStringLiteral("faldorBackground"));
  auto* box = new QWidget(background);
  box->setObjectName(QStringLiteral("faldorPanel"));
  auto* card = new QFrame(box);
  card->setObjectName(QStringLiteral("faldorCard"));
  const bool dark = currentTheme().isDark();
  card->setStyleSheet(QStringLiteral("#faldorCard { background: %1; border: 1px solid rgba(255,255,255,150); border-radius: 22px; }")
                          .arg(dark ? QStringLiteral("rgba(0,0,0,133)") : QStringLiteral("rgba(234,245,255,158)")));
  auto* cardColumn = new QVBoxLayout(card);
  cardColumn->setContentsMargins(24, 12, 24, 12);
  cardColumn->addWidget(buildLoginContent(logic, true));
  QWidget* logo = makeLogoTile(68, QColor(0x2E, 0x7D, 0xD7), 34);
  logo->setParent(box);
  class Placer final : public QObject {
   public:
    Placer(QWidget* background, QWidget* box, QWidget* card, QWidget* logo)
        : QObject(background), box_(box), card_(card), logo_(logo) {
      background->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() != QEvent::Resize) return false;
      const QSize window = static_cast<QWidget*>(watched)->size();
      const QSize panel = LoginGeometry::faldorPanel(window);
      box_->setGeometry((window.width() - panel.width()) / 2, (window.height() - panel.height()) / 2 - 20,
                        panel.width(), panel.height() + 60);
      card_->setGeometry(0, 40, panel.width(), panel.height() + 20);
      logo_->move((panel.width() - logo_->width()) / 2, 5);
      if (auto* form = card_->findChild<QWidget*>(QStringLiteral("passwordForm")))
        form->setMaximumWidth(LoginGeometry::faldorFieldWidth(panel.width()));
      logo_->raise();
      return false;
    }

   private:
    QWidget* box_;
    QWidget* card_;
    QWidget* logo_;
  };
  new Placer(background, box, card, logo);
  return background;
}

void registerLoginPage() {
  shell::AppPages::setPage(QStringLiteral("/login"), [] { return new AppLoginPage; }, [] { AppLoginBinding(); });
}

}  // namespace pages
