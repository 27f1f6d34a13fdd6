#include "pages/page_share_guest/connected/page_share_guest_audio_cell.h"

#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <algorithm>

#include "core/coro.h"
#include "services/page_share_guest/page_share_guest_service.h"
#include "translations/tr.h"
#include "widgets/device_list/views/loading_animations.h"
#include "widgets/page_share_dialogs/page_share_dialog_parts.h"

namespace pages {
namespace {

using shell::trKey;

constexpr std::chrono::milliseconds kFadeStep{16};
const QColor kActiveIcon(0x9C, 0xCC, 0x65);  // light green
const QColor kIdleIcon(Qt::white);

class AudioBar final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 150));
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
  }
};

}  // namespace

PageShareGuestAudioFlags pageShareGuestAudioFlags(const services::PageShareGuestService& service,
                                                  const page_share::PageShareDeviceTarget& target) {
  const services::PageShareGuestState& state = service.state();
  return {service.matchesAudioControlTarget(state.pendingListeningTargetId(), target),
          service.matchesAudioControlTarget(state.activeListeningTargetId(), target),
          service.matchesAudioControlTarget(state.pendingTalkTargetId(), target),
          service.matchesAudioControlTarget(state.activeTalkTargetId(), target)};
}

PageShareGuestAudioButton::PageShareGuestAudioButton(Kind kind, QWidget* parent) : QToolButton(parent), kind_(kind) {
  setObjectName(kind == Kind::listen ? QStringLiteral("audioListenButton") : QStringLiteral("audioTalkButton"));
  setFixedSize(kAudioButtonSide, kAudioButtonSide);
  setIconSize(QSize(kAudioButtonIconSide, kAudioButtonIconSide));
  setAutoRaise(true);
  setCursor(Qt::PointingHandCursor);
  setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 14px; background: transparent; }"
                               "QToolButton:hover { background: rgba(255, 255, 255, 40); }"));
  ring_ = new widgets::ProgressSpinner(14, this);
  ring_->setLook(Qt::white, 2.0);
  ring_->move((kAudioButtonSide - 14) / 2, (kAudioButtonSide - 14) / 2);
  ring_->setAttribute(Qt::WA_TransparentForMouseEvents);
  ring_->hide();
}

void PageShareGuestAudioButton::present(const QString& label, bool pending, bool active) {
  pending_ = pending;
  active_ = active;
  setToolTip(label);
  setAccessibleName(label);
  setEnabled(!pending);
  ring_->setVisible(pending);
  const auto glyph = kind_ == Kind::listen ? widgets::DialogGlyph::ear : widgets::DialogGlyph::microphone;
  setIcon(pending ? QIcon() : widgets::glyphIcon(glyph, active ? kActiveIcon : kIdleIcon, kAudioButtonIconSide));
}

PageShareGuestAudioCell::PageShareGuestAudioCell(services::PageShareGuestService& service,
                                                 page_share::PageShareDeviceTarget target,
                                                 page_share::PageSharePermissions permissions, QWidget* parent)
    : QWidget(parent), service_(service), target_(std::move(target)) {
  setObjectName(QStringLiteral("audioCell%1").arg(target_.cellIndex));
  setAttribute(Qt::WA_Hover);
  if (!permissions.listenDeviceAudio && !permissions.requestTalkToDevice) return;

  bar_ = new AudioBar(this);
  bar_->setObjectName(QStringLiteral("audioBar"));
  bar_->setToolTip(QString::fromStdString(target_.title));
  auto* row = new QHBoxLayout(bar_);
  row->setContentsMargins(6, 3, 6, 3);
  row->setSpacing(4);
  if (permissions.listenDeviceAudio) {
    listen_ = new PageShareGuestAudioButton(PageShareGuestAudioButton::Kind::listen, bar_);
    row->addWidget(listen_);
    connect(listen_, &QToolButton::clicked, this, [this] {
      core::launch(service_.setListeningTarget(target_, !flags_.listenActive), "page share guest listening");
    });
  }
  if (permissions.requestTalkToDevice) {
    talk_ = new PageShareGuestAudioButton(PageShareGuestAudioButton::Kind::talk, bar_);
    row->addWidget(talk_);
    connect(talk_, &QToolButton::clicked, this, [this] {
      core::launch(service_.setTalkTarget(target_, !flags_.talkActive), "page share guest talk");
    });
  }
  barOpacity_ = new QGraphicsOpacityEffect(bar_);
  barOpacity_->setOpacity(0);
  bar_->setGraphicsEffect(barOpacity_);
  bar_->setAttribute(Qt::WA_TransparentForMouseEvents);
  bar_->adjustSize();
  placeBar();
}

void PageShareGuestAudioCell::refresh(bool hovered) {
  flags_ = pageShareGuestAudioFlags(service_, target_);
  if (!bar_) return;
  if (listen_) {
    const QString label = flags_.listenPending  ? trKey("等待发送端允许监听")
                          : flags_.listenActive ? trKey("关闭监听")
                                                : trKey("申请监听");
    listen_->present(label, flags_.listenPending, flags_.listenActive);
  }
  if (talk_) {
    const QString label = flags_.talkPending  ? trKey("等待发送端允许对讲")
                          : flags_.talkActive ? trKey("关闭对讲")
                                              : trKey("申请对讲");
    talk_->present(label, flags_.talkPending, flags_.talkActive);
  }
  fadeTo(flags_.any() || hovered);
}

qreal PageShareGuestAudioCell::barOpacity() const { return barOpacity_ ? barOpacity_->opacity() : 0; }

void PageShareGuestAudioCell::fadeTo(bool shown) {
  if (shown == barWanted_) return;
  barWanted_ = shown;
  // Hidden or going, the bar takes no pointer: the cell (and what lies under it) does.
  bar_->setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
  fadeFrom_ = barOpacity_->opacity();
  fadeStart_ = core::Clock::instance().monotonic();
  fadeTimer_.cancel();
  fadeTimer_ = core::Clock::instance().repeating(kFadeStep, this, [this] { stepFade(); });
}

void PageShareGuestAudioCell::stepFade() {
  const double elapsed = double((core::Clock::instance().monotonic() - fadeStart_).count());
  const double progress = std::clamp(elapsed / double(kAudioBarFade.count()), 0.0, 1.0);
  const qreal target = barWanted_ ? 1.0 : 0.0;
  barOpacity_->setOpacity(fadeFrom_ + (target - fadeFrom_) * progress);
  if (progress >= 1.0) fadeTimer_.cancel();
}

void PageShareGuestAudioCell::placeBar() {
  if (!bar_) return;
  const QSize size = bar_->sizeHint();
  bar_->setGeometry((width() - size.width()) / 2, height() - size.height() - 8, size.width(), size.height());
}

void PageShareGuestAudioCell::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  emit pointerEntered(int(target_.cellIndex));
}

void PageShareGuestAudioCell::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  emit pointerLeft(int(target_.cellIndex));
}

void PageShareGuestAudioCell::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeBar();
}

}  // namespace pages
