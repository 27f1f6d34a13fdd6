#include "pages/chrome/app_setting_menu.h"

#include <QDialog>
#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/coro.h"
#include "core/dialogs.h"
#include "core/navigator.h"
#include "logging/kq_log.h"
#include "model/interface/i_user_provider.h"
#include "model/records/user_model.h"
#include "pages/app_system_settings/question_dialog.h"
#include "pages/app_system_settings/views/app_system_settings_page.h"
#include "pages/chrome/theme_access.h"
#include "pages/chrome/window_button.h"
#include "pages/main/app_main_page.h"
#include "pages/services/main_window_services.h"
#include "shell/startup/await_within.h"
#include "shell/startup/restart_app.h"
#include "shell/startup/services/startup_services.h"
#include "stores/preferences.h"
#include "translations/tr.h"

namespace pages {
namespace {

constexpr std::chrono::milliseconds kSignOutLimit{3000};
constexpr std::chrono::milliseconds kRestartDelay{2000};
constexpr int kBadgeDot = 8;

QFont menuFont() {
  QFont font;
  font.setPointSize(15);
  font.setWeight(QFont::Medium);
  return font;
}

// A row of the menu: its text and, for the first row, the badge dot.
class MenuRow final : public QWidget {
 public:
  MenuRow(const QString& text, QColor colour, std::function<void()> onClick)
      : text_(text), colour_(colour), on_click_(std::move(onClick)) {
    setFixedHeight(AppSetting::kRowHeight);
    setCursor(Qt::PointingHandCursor);
  }
  void setBadge(bool on) {
    badge_ = on;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(menuFont());
    painter.setPen(colour_);
    painter.drawText(rect(), Qt::AlignCenter, text_);
    if (badge_) {
      const int textRight = (width() + QFontMetrics(menuFont()).horizontalAdvance(text_)) / 2;
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor(Qt::red));
      painter.drawEllipse(QRect(textRight + 6, height() / 2 - kBadgeDot, kBadgeDot, kBadgeDot));
    }
  }
  void mousePressEvent(QMouseEvent* event) override {
    event->accept();
    if (on_click_) on_click_();
  }

 private:
  QString text_;
  QColor colour_;
  std::function<void()> on_click_;
  bool badge_ = false;
};

// The stand-in of the system settings page: only a button that closes the dialog.
QWidget* closeButtonPage(QDialog* dialog) {
  auto* page = new QWidget;
  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(8, 8, 8, 8);
  auto* close = new WindowButton(CaptionIcon::close, Qt::black, QColor(0, 0, 0, 20));
  close->setObjectName(QStringLiteral("closeSettingsButton"));
  close->setFixedHeight(WindowButton::kWidth);
  QObject::connect(close, &QAbstractButton::clicked, dialog, [dialog] { dialog->reject(); });
  row->addWidget(close, 0, Qt::AlignTop | Qt::AlignRight);
  return page;
}

}  // namespace

int AppSetting::cardWidth() {
  const QFontMetrics metrics(menuFont());
  const int widest = std::max(metrics.horizontalAdvance(shell::trKey("退出登录")),
                              metrics.horizontalAdvance(shell::trKey("系统设置")) + 15);
  return std::max(widest + 24, kMinimumWidth);
}

AppSetting* AppSetting::open(core::Navigator* navigator) {
  if (!navigator) navigator = core::Navigator::root();
  QWidget* window = navigator ? navigator->window() : nullptr;
  if (!window) return nullptr;
  return new AppSetting(navigator, window);
}

AppSetting::AppSetting(core::Navigator* navigator, QWidget* window) : QWidget(window), navigator_(navigator) {
  setObjectName(QStringLiteral("appSettingMenu"));
  setAttribute(Qt::WA_DeleteOnClose);
  setGeometry(0, 0, window->width(), kDismissStripHeight);
  const shell::AppThemeData theme = currentTheme();
  const QColor cardColour = theme.isDark() ? colourOf(theme.cardColor) : QColor(Qt::white);
  const QColor textColour = theme.isDark() ? QColor(Qt::white) : QColor(Qt::black);

  card_ = new QWidget(this);
  card_->setObjectName(QStringLiteral("appSettingCard"));
  const int width = cardWidth();
  card_->setGeometry(window->width() - kRight - width, kTop, width, kHeight);
  card_->setStyleSheet(QStringLiteral("#appSettingCard { background: %1; border-radius: 6px; }").arg(cardColour.name()));
  auto* shadow = new QGraphicsDropShadowEffect(card_);
  shadow->setBlurRadius(12);
  shadow->setOffset(0, 2);
  shadow->setColor(QColor(0, 0, 0, 40));
  card_->setGraphicsEffect(shadow);

  auto* column = new QVBoxLayout(card_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* settings = new MenuRow(shell::trKey("系统设置"), textColour, [this, window] {
    closeMenu();
    showSystemSettingDialog(window);
  });
  settings->setObjectName(QStringLiteral("systemSettingsRow"));
  auto* divider = new QWidget;
  divider->setFixedHeight(1);
  divider->setStyleSheet(QStringLiteral("background: %1;")
                             .arg(theme.isDark() ? QStringLiteral("#555555") : colourOf(theme.dividerColor).name()));
  auto* signOut = new MenuRow(shell::trKey("退出登录"), textColour, [this] {
    closeMenu();
    confirmSignOut();
  });
  signOut->setObjectName(QStringLiteral("signOutRow"));
  column->addWidget(settings);
  column->addWidget(divider);
  column->addWidget(signOut);

  auto& badge = MainWindowServices::instance().storeBadge->appUpdateBadgeVisible();
  settings->setBadge(badge.value());
  badge_ = badge.listen([settings](const bool& on) { settings->setBadge(on); });

  route_ = navigator_->pushOverlayRoute(QString::fromLatin1(kRouteName), core::RouteKind::Popup,
                                        [self = QPointer<AppSetting>(this)] {
                                          if (self) self->close();
                                        });
  show();
  raise();
}

void AppSetting::closeMenu() {
  const core::RouteId id = std::exchange(route_, core::kNoRoute);
  if (id != core::kNoRoute && navigator_) navigator_->completeRoute(id);
  close();
}

void AppSetting::mousePressEvent(QMouseEvent* event) {
  // The transparent strip around the card closes the menu.
  if (!card_->geometry().contains(event->position().toPoint())) closeMenu();
  event->accept();
}

void AppSetting::showSystemSettingDialog(QWidget* context) {
  QWidget* window = context ? context->window() : nullptr;
  auto* dialog = new QDialog(window, Qt::Dialog | Qt::FramelessWindowHint);
  dialog->setObjectName(QString::fromLatin1(system_settings::kSystemSettingsDialogName));
  dialog->setAttribute(Qt::WA_TranslucentBackground);
  const shell::AppThemeData theme = currentTheme();
  auto* frame = new QWidget(dialog);
  frame->setObjectName(QStringLiteral("systemSettingsFrame"));
  frame->setStyleSheet(QStringLiteral("#systemSettingsFrame { background: %1; border-radius: 8px; }")
                           .arg(theme.isDark() ? colourOf(theme.cardColor).name() : QStringLiteral("white")));
  auto* fill = new QVBoxLayout(dialog);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(frame);
  auto* inner = new QVBoxLayout(frame);
  inner->setContentsMargins(0, 0, 0, 0);
  // The nested navigator: "/system_settings" is the system settings page; any other
  // name shows the page with only a close button.
  auto* nested = new core::Navigator(core::RouteTable{AppSystemSettingsPage::routeEntry()}, frame);
  nested->setObjectName(QStringLiteral("systemSettingsNavigator"));
  nested->setUnknownRoute({QString(), [dialog] { return closeButtonPage(dialog); }, {}});
  inner->addWidget(nested);
  nested->pushNamed(QStringLiteral("/system_settings"));
  if (window) {
    const QSize size(int(window->width() * 0.8), int(window->height() * 0.95));
    QRect area(QPoint(), size);
    area.moveCenter(window->geometry().center());
    dialog->setGeometry(area);
  }
  core::showDialog(dialog, {}, core::Navigator::root(), system_settings::kSystemSettingsDialogName);
}

void AppSetting::confirmSignOut() {
  auto* alert = new QDialog(core::Navigator::root() ? core::Navigator::root()->window() : nullptr);
  alert->setObjectName(QStringLiteral("signOutConfirmation"));
  alert->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  alert->setStyleSheet(QStringLiteral("#signOutConfirmation { background: #F2F2F2; border-radius: 14px; }"));
  alert->setFixedWidth(270);
  auto* column = new QVBoxLayout(alert);
  column->setContentsMargins(0, 18, 0, 0);
  column->setSpacing(14);
  auto* title = new QLabel(shell::trKey("退出登录"));
  title->setObjectName(QStringLiteral("title"));
  title->setAlignment(Qt::AlignCenter);
  title->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: 600;"));
  column->addWidget(title);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(0);
  auto* cancel = new QPushButton(shell::trKey("取消"));
  cancel->setObjectName(QStringLiteral("cancelButton"));
  auto* confirm = new QPushButton(shell::trKey("确定"));
  confirm->setObjectName(QStringLiteral("confirmButton"));
  for (QPushButton* button : {cancel, confirm}) {
    button->setFlat(true);
    button->setMinimumHeight(44);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: #007AFF; font-size: 15pt; border-top: 1px solid #C8C8C8; }"));
    buttons->addWidget(button);
  }
  column->addLayout(buttons);
  QObject::connect(cancel, &QPushButton::clicked, alert, &QDialog::reject);
  QObject::connect(confirm, &QPushButton::clicked, alert, &QDialog::accept);
  core::showDialog(alert, [](int result) {
    if (result == QDialog::Accepted) core::launch(signOutAndRestart(), "sign-out from the title bar");
  }, core::Navigator::root(), "signOutConfirmation");
}

QCoro::Task<void> AppSetting::signOutAndRestart() {
  // The loading indicator over the window until the restart.
  QWidget* window = core::Navigator::root() ? core::Navigator::root()->window() : nullptr;
  QPointer<QWidget> loading;
  if (window) {
    loading = new LoadingWave(colourOf(currentTheme().primary), window);
    loading->setObjectName(QStringLiteral("signOutLoading"));
    loading->move((window->width() - loading->width()) / 2, (window->height() - loading->height()) / 2);
    loading->show();
  }
  try {
    if (auto* users = core::tryFind<model::IUserProvider>()) {
      const std::shared_ptr<model::UserModel> user = co_await users->getSignUser();
      if (user && !user->account.empty()) {
        if (!stores::Preferences::instance().set(stores::keys::manualLogout, user->account, true))
          KQLog::warn("the manual sign-out mark was not stored");
      }
    }
    auto stopShares = shell::StartupServices::instance().pageShareSession->stopAllForLifecycle(
        "设置页退出登录前", shell::PageShareStopReason::logout);
    co_await std::move(stopShares);
    if (auto* users = core::tryFind<model::IUserProvider>()) {
      auto signOut = shell::awaitWithin(users->signOut(), kSignOutLimit);
      (void)co_await std::move(signOut);
    }
  } catch (const std::exception& error) {
    KQLog::error(std::string("signOut failed: ") + error.what());
  }
  co_await core::sleepFor(kRestartDelay);
  if (loading) delete loading.data();
  co_await shell::restartApp();
}

void openTitleBarMenu() { (void)AppSetting::open(); }

}  // namespace pages
