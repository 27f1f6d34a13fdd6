/*
 * Shows the received picture, a waiting view or the full-screen view in one widget. Changes of the
 * texture id and of the full-screen flag both lead to refresh(), which works out anew from the
 * current values what is visible, so the order in which they change does not matter. A double
 * click asks the controller for full screen; the view itself switches when the flag changes. The
 * page supplies that controller, registering one first when there is none.
 */
#include "file_player/sub_window_app_page.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/coro.h"
#include "core/service_locator.h"
#include "engine/texture_view.h"
#include "pages/chrome/fullscreen_controller.h"
#include "pages/chrome/fullscreen_view.h"
#include "pages/services/texture_source.h"
#include "translations/tr.h"
#include "widgets/device_list/views/loading_animations.h"
#include "widgets/device_list/views/view_assets.h"

namespace file_player {

namespace {

constexpr QColor kCyanAccent{0x18, 0xFF, 0xFF};
constexpr int kSpinnerSide = 28;
constexpr qreal kSpinnerStroke = 2.5;

QWidget* waitingView(QWidget* parent) {
  auto* view = new QWidget(parent);
  view->setObjectName(QStringLiteral("subWindowWaiting"));
  auto* column = new QVBoxLayout(view);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addStretch();
  auto* spinner = new widgets::ProgressSpinner(kSpinnerSide, view);
  spinner->setLook(kCyanAccent, kSpinnerStroke);
  column->addWidget(spinner, 0, Qt::AlignHCenter);
  auto* text = new QLabel(shell::trKey("等待连接中..."), view);
  text->setObjectName(QStringLiteral("subWindowWaitingText"));
  text->setTextFormat(Qt::PlainText);
  QFont font = text->font();
  font.setPointSize(14);
  text->setFont(font);
  text->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 179);"));
  column->addWidget(text, 0, Qt::AlignHCenter);
  column->addStretch();
  return view;
}

}  // namespace

SubWindowDisplay::SubWindowDisplay(SubWindowAppLogic& logic, engine::TextureSource* textures, QWidget* parent)
    : QWidget(parent), logic_(&logic) {
  setObjectName(QStringLiteral("subWindowDisplay"));
  if (textures == nullptr) textures = pages::appTextureSource();
  texture_ = new engine::TextureView(textures, this);
  // Lets clicks on the picture fall through to this widget, which handles the double click itself.
  texture_->setAttribute(Qt::WA_TransparentForMouseEvents);
  waiting_ = waitingView(this);
  // Both child views exist before this point because refresh() uses them without a null check.
  textureWatch_ = logic.state().synthesizedTextureId.listen([this](const int64_t&) { refresh(); });
  pages::FullscreenController& fullscreen = pages::FullscreenController::to();
  fullscreenWatch_ = fullscreen.isFullscreen.listen([this](const bool&) { refresh(); });
  refresh();
}

QRect SubWindowDisplay::pictureArea() const {
  // Integer scaling keeps the ratio and the rest is split evenly: a widget of 800x600 gives
  // 800x450 at y = (600 - 450) / 2 = 75.
  const QSize fitted = QSize(16, 9).scaled(size(), Qt::KeepAspectRatio);
  return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

// Asks relative to this widget, so the answer holds even while the window itself is not shown.
bool SubWindowDisplay::showsWaitingView() const { return waiting_->isVisibleTo(this); }

int64_t SubWindowDisplay::shownTexture() const {
  // Read from the state, not from the view, so the id is still reported in full screen, where
  // refresh() gives the small view 0.
  return logic_ && logic_->state().showsPicture() ? logic_->state().synthesizedTextureId.value() : -1;
}

void SubWindowDisplay::refresh() {
  pages::FullscreenController& controller = pages::FullscreenController::to();
  const bool full = controller.isFullscreen.value();
  // The pointer records whether the full-screen view exists, so repeated refreshes neither make a
  // second one nor delete it twice.
  if (full && fullscreen_ == nullptr) {
    fullscreen_ = new pages::FullscreenView(controller, this);
    fullscreen_->setGeometry(rect());
    fullscreen_->show();
    fullscreen_->setFocus();
  } else if (!full && fullscreen_ != nullptr) {
    // Deletion waits for the event loop, since the change may come from a call still running
    // inside that view; the pointer is cleared at once so the next full screen makes a new one.
    fullscreen_->deleteLater();
    fullscreen_ = nullptr;
  }
  const bool picture = !full && logic_ && logic_->state().showsPicture();
  texture_->setTextureId(picture ? logic_->state().synthesizedTextureId.value() : 0);
  texture_->setVisible(picture);
  waiting_->setVisible(!full && !picture);
  texture_->setGeometry(pictureArea());
  waiting_->setGeometry(pictureArea());
  update();
}

void SubWindowDisplay::resizeEvent(QResizeEvent*) {
  texture_->setGeometry(pictureArea());
  waiting_->setGeometry(pictureArea());
  if (fullscreen_ != nullptr) fullscreen_->setGeometry(rect());
}

void SubWindowDisplay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), widgets::colourOf(widgets::currentTheme().surface));
  painter.fillRect(pictureArea(), Qt::black);
}

void SubWindowDisplay::mouseDoubleClickEvent(QMouseEvent* event) {
  // Without a picture the area takes no double click.
  if (!logic_ || !logic_->state().showsPicture() || !pictureArea().contains(event->pos())) {
    QWidget::mouseDoubleClickEvent(event);
    return;
  }
  const int layout = player_binding::indexOf(logic_->state().currentLayoutMode.value());
  core::launch(logic_->enterFullscreen(0, layout), "sub render window full screen");
}

SubWindowAppPage::SubWindowAppPage(QWidget* parent) : core::GetPageView<SubWindowAppLogic>(parent) {
  can_back_ = true;
  can_blank_ = true;
  auto& locator = core::Locator::global();
  // Done in the constructor so that a controller is there when buildLayout() asks for one.
  if (!locator.isRegistered<SubWindowAppLogic>()) locator.put<SubWindowAppLogic>(std::make_shared<SubWindowAppLogic>());
}

QWidget* SubWindowAppPage::buildLayout() { return new SubWindowDisplay(controller(), nullptr, this); }

}  // namespace file_player
