#include "pages/chrome/custom_title_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

#include "ai_command/ai_command_service.h"
#include "pages/chrome/ai_command_title_bar_status_icon.h"
#include "pages/chrome/app_setting_menu.h"
#include "pages/chrome/theme_access.h"
#include "pages/chrome/title_bar_colors.h"
#include "pages/chrome/window_button.h"
#include "pages/chrome/window_drag.h"
#include "pages/services/main_window_services.h"
#include "shell/brand/app_global.h"
#include "shell/startup/services/startup_services.h"
#include "shell/startup/window_state_manager.h"

namespace pages {
namespace {

constexpr int kLogoSize = 25;
constexpr int kLogoRadius = 6;
constexpr int kLogoSpace = 18;

// The brand logo; a rounded tile of the primary colour with the first letter of the
// product when the picture is not shipped.
class BrandLogo final : public QWidget {
 public:
  BrandLogo() {
    setFixedSize(kLogoSize, kLogoSize);
    picture_.load(QString::fromStdString("icons/" + shell::AppGlobal::getLogoImage()));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(rect(), kLogoRadius, kLogoRadius);
    painter.setClipPath(clip);
    if (!picture_.isNull()) {
      painter.drawPixmap(rect(), picture_);
      return;
    }
    painter.fillRect(rect(), colourOf(currentTheme().primary));
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(15);
    painter.setFont(font);
    painter.drawText(rect(), Qt::AlignCenter, QString::fromStdString(shell::AppGlobal::productName()).left(1));
  }

 private:
  QPixmap picture_;
};

}  // namespace

CustomTitleBar::CustomTitleBar(const QString& title, QColor backgroundColor, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("customTitleBar"));
  const shell::AppThemeData theme = currentTheme();
  const TitleBarColors colours = titleBarColors(backgroundColor.rgba(), theme);
  background_ = QColor::fromRgba(colours.background);
  foreground_ = QColor::fromRgba(colours.foreground);
  const QColor hover = QColor::fromRgba(colours.hover);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kLogoSpace, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(new BrandLogo);
  row->addSpacing(kLogoSpace);
  auto* label = new QLabel(title);
  label->setObjectName(QStringLiteral("title"));
  label->setStyleSheet(QStringLiteral("color: %1; font-weight: bold; font-size: 16pt;").arg(foreground_.name()));
  label->setMinimumWidth(0);
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  label->setTextFormat(Qt::PlainText);
  row->addWidget(label, 1);
  if (shell::AppGlobal::brandConfig().enableAiCommand) {
    auto* service = dynamic_cast<ai_command::AiCommandService*>(shell::StartupServices::instance().aiCommand.get());
    row->addWidget(new AiCommandTitleBarStatusIcon(service, background_));
  }

  settings_ = new WindowButton(CaptionIcon::settings, foreground_, hover);
  settings_->setObjectName(QStringLiteral("settingsButton"));
  auto* minimize = new WindowButton(CaptionIcon::minimize, foreground_, hover);
  minimize->setObjectName(QStringLiteral("minimizeButton"));
  maximize_ = new WindowButton(CaptionIcon::maximize, foreground_, hover);
  maximize_->setObjectName(QStringLiteral("maximizeButton"));
  close_ = new WindowButton(CaptionIcon::close, foreground_, QColor::fromRgba(WindowButton::kCloseHover));
  close_->setObjectName(QStringLiteral("closeButton"));
  for (WindowButton* button : {settings_, minimize, maximize_, close_}) {
    button->setDarkTheme(theme.isDark());
    row->addWidget(button);
  }

  connect(settings_, &QAbstractButton::clicked, this, [] { openTitleBarMenu(); });
  connect(minimize, &QAbstractButton::clicked, this, [this] { window()->showMinimized(); });
  connect(maximize_, &QAbstractButton::clicked, this, [this] { toggleMaximize(); });
  connect(close_, &QAbstractButton::clicked, this, [this] { window()->close(); });

  badge_ = MainWindowServices::instance().storeBadge->appUpdateBadgeVisible().listen(
      [this](const bool& visible) { settings_->setShowBadge(visible); });
  settings_->setShowBadge(MainWindowServices::instance().storeBadge->appUpdateBadgeVisible().value());

  new WindowDrag(this);
}

CustomTitleBar::~CustomTitleBar() {
  if (watched_window_) watched_window_->removeEventFilter(this);
}

void CustomTitleBar::showEvent(QShowEvent* event) {
  followWindow();
  QWidget::showEvent(event);
}

void CustomTitleBar::followWindow() {
  QWidget* top = window();
  if (top == watched_window_ || top == this) return;
  if (watched_window_) watched_window_->removeEventFilter(this);
  watched_window_ = top;
  top->installEventFilter(this);
  setMaximizedState(top->isMaximized());
}

void CustomTitleBar::setMaximizedState(bool maximized) {
  is_maximized_ = maximized;
  maximize_->setIcon(maximized ? CaptionIcon::restore : CaptionIcon::maximize);
}

void CustomTitleBar::toggleMaximize() {
  QWidget* top = window();
  const bool maximized = top->isMaximized();
  setMaximizedState(!maximized);
  if (maximized)
    top->showNormal();
  else
    top->showMaximized();
}

bool CustomTitleBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watched_window_) {
    if (event->type() == QEvent::WindowStateChange) setMaximizedState(watched_window_->isMaximized());
    if (event->type() == QEvent::Move)
      shell::WindowStateManager::instance().savePositionForKey(QString::fromLatin1(shell::WindowStateManager::kHomePlace));
  }
  return QWidget::eventFilter(watched, event);
}

void CustomTitleBar::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) toggleMaximize();
  QWidget::mouseDoubleClickEvent(event);
}

void CustomTitleBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), background_);
}

}  // namespace pages
