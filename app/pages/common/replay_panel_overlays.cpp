/*
 * Builds the two widgets laid over a replay tab's video panel and ties them to their state. The
 * busy layer keeps one shown amount between 0 and 1: setBusy starts a fade, each step of the fade
 * goes through apply, and paintEvent turns the amount into darkness. The resume banner keeps no
 * prompt state of its own: rebuild asks the sync service again whenever the prompt or the language
 * changes, and the banner's buttons only call that service.
 */
#include "pages/common/replay_panel_overlays.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/language_follower.h"
#include "core/service_locator.h"
#include "translations/tr.h"
#include "widgets/controls/toolbar_icons.h"
#include "widgets/device_list/views/loading_animations.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {
namespace replay_panel_overlays {

// Looked up at each use and null when no such service is registered, so every caller tests the
// result first.
widgets::DeviceVideoSyncService* syncService() { return core::Locator::global().tryFind<widgets::DeviceVideoSyncService>(); }

}  // namespace replay_panel_overlays

using namespace replay_panel_overlays;

ReplayBusyLayer::ReplayBusyLayer(const QString& prefix, QWidget* parent) : QWidget(parent), content_(new QWidget(this)) {
  setObjectName(prefix + QStringLiteral("ClickBusyLayer"));
  auto* outer = new QVBoxLayout(this);
  outer->addStretch();
  outer->addWidget(content_, 0, Qt::AlignCenter);
  outer->addStretch();
  auto* column = new QVBoxLayout(content_);
  column->setSpacing(10);
  auto* ring = new widgets::ProgressSpinner(24, content_);
  ring->setLook(Qt::white, 2.5);
  column->addWidget(ring, 0, Qt::AlignHCenter);
  auto* text = new QLabel(content_);
  core::followLanguage(text, [text] { text->setText(shell::trKey("正在切换文件，请稍候...")); });
  text->setObjectName(prefix + QStringLiteral("ClickBusyText"));
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignCenter);
  text->setFixedWidth(260);  // two lines at most for the longer translations
  text->setStyleSheet(QStringLiteral("color: white; font-size: 13px;"));
  column->addWidget(text, 0, Qt::AlignHCenter);
  // Starts fully faded out, which also hides the ring and text.
  apply(0.0);
}

void ReplayBusyLayer::setBusy(bool busy) {
  // A repeated call with the same state returns here, so it does not restart a fade that is
  // already running.
  if (busy == busy_) return;
  busy_ = busy;
  // Pointer input stops here at once while busy, and passes at once when idle.
  setAttribute(Qt::WA_TransparentForMouseEvents, !busy);
  if (busy) {
    show();
    raise();
  }
  // The fade starts from the amount now shown, not from 0 or 1, so a change halfway does not jump:
  // going idle at 0.4 fades from 0.4 to 0.
  const double from = shown_, to = busy ? 1.0 : 0.0;
  fade_.start(this, kFade, QEasingCurve::InOutQuad, [this, from, to](double eased) { apply(from + (to - from) * eased); },
              [this] {
                // Tested when the fade ends, not when it starts, so a layer that is busy again by
                // then stays visible.
                if (!busy_) hide();
              });
}

void ReplayBusyLayer::apply(double shown) {
  shown_ = shown;
  // The ring and text are not faded themselves: they appear whole at the first amount above 0 and
  // vanish at 0, while only the black behind them changes gradually.
  content_->setVisible(shown > 0.0);
  update();
}

void ReplayBusyLayer::paintEvent(QPaintEvent*) {
  if (shown_ <= 0.0) return;
  QPainter painter(this);
  // The alpha is cut to a whole number: 81 of 255 when fully shown (0.32 * 255 = 81.6), 40 at
  // half.
  painter.fillRect(rect(), QColor(0, 0, 0, static_cast<int>(0.32 * 255 * shown_)));
}

ReplayResumeBanner::ReplayResumeBanner(widgets::DesktopPlayMode mode, const QString& prefix, QWidget* parent)
    : QWidget(parent), mode_(mode), text_(new QLabel(this)) {
  setObjectName(prefix + QStringLiteral("AutoResumeBanner"));
  // A plain QWidget subclass does not paint a style sheet background without this attribute.
  setAttribute(Qt::WA_StyledBackground, true);
  // The rule is bound to the object name, so the background does not spread to the label and
  // buttons; the name must therefore be set before this line reads it.
  setStyleSheet(QStringLiteral("#%1 { background: rgba(20, 20, 20, 220); border-radius: 6px; }").arg(objectName()));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 8, 8, 8);
  row->setSpacing(12);
  text_->setObjectName(prefix + QStringLiteral("AutoResumeText"));
  text_->setStyleSheet(QStringLiteral("color: white; font-size: 13px;"));
  row->addWidget(text_);
  auto* play = new QToolButton(this);
  play->setObjectName(prefix + QStringLiteral("AutoResumePlay"));
  core::followLanguage(play, [play] { play->setText(shell::trKey("播放")); });
  play->setCursor(Qt::PointingHandCursor);
  play->setAutoRaise(true);
  play->setStyleSheet(QStringLiteral("QToolButton { color: #2196F3; font-weight: bold; font-size: 13px; border: none; }"));
  connect(play, &QToolButton::clicked, this, [this] {
    if (auto* sync = syncService()) sync->resumeAutoPausedDevices(mode_);
  });
  row->addWidget(play);
  auto* close = new QToolButton(this);
  close->setObjectName(prefix + QStringLiteral("AutoResumeClose"));
  close->setAutoRaise(true);
  close->setCursor(Qt::PointingHandCursor);
  close->setIcon(QIcon(widgets::toolbarIcon(widgets::ToolbarIcon::close, QColor(0xE0, 0xE0, 0xE0), 16, devicePixelRatioF())));
  close->setStyleSheet(QStringLiteral("QToolButton { border: none; }"));
  connect(close, &QToolButton::clicked, this, [this] {
    if (auto* sync = syncService()) sync->dismissAutoResumePrompt(mode_);
  });
  row->addWidget(close);
  // Without the service at this point nothing is listened to, and the banner then rebuilds only on
  // a language change or an outside call.
  if (auto* sync = syncService()) sync->showAutoResumePrompt.listen(this, [this](const auto&) { rebuild(); });
  core::followLanguage(this, [this] { rebuild(); });
}

void ReplayResumeBanner::rebuild() {
  auto* sync = syncService();
  // A missing service counts as no prompt.
  if (!sync || !sync->shouldShowAutoResumePrompt(mode_)) {
    hide();
    return;
  }
  // The count is read anew at each rebuild, so a language change also brings it up to date.
  text_->setText(shell::trParams("检测到@count个设备因离开页面超时已自动暂停，是否恢复播放？",
                                 {{"count", QString::number(sync->getAutoPausedDeviceCount(mode_))}}));
  show();
  raise();
}

}  // namespace pages
