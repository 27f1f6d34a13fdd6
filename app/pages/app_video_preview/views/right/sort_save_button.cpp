/*
 * Shows the state of the manual sort order on a button and dresses the picture of a row being
 * dragged. The button follows two observable values, saving and edited; a change of either runs
 * refresh, which sets icon, ring, texts and enabled state together. The drag part stands apart
 * from it: decorateReorderProxy sets the opacity and starts a ProxyLift, which enlarges the
 * picture on a timer.
 */
#include "pages/app_video_preview/views/right/sort_save_button.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPixmap>
#include <memory>

#include "core/coro.h"
#include "core/language_follower.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/facets/the_right_logic.h"
#include "pages/app_video_preview/views/right/clock_height_animator.h"
#include "pages/app_video_preview/views/right/progress_ring.h"
#include "pages/app_video_preview/views/right/row_icons.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"

namespace pages {

// context.logic must not be null. Without a state the order counts as unedited, so the button
// stays disabled.
SortSaveButton::SortSaveButton(TheRightContext context, QWidget* parent)
    : QToolButton(parent), context_(std::move(context)) {
  setObjectName(QStringLiteral("sortSaveButton"));
  setMinimumSize(54, 36);
  setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  setAutoRaise(true);
  setStyleSheet(QStringLiteral("QToolButton{padding:0 8px;}"));
  connect(this, &QToolButton::clicked, this, [this] {
    if (!saving_) core::launch(context_.logic->saveFunctionSort(), "saveFunctionSort");
  });
  auto again = [this](auto&&) { refresh(); };
  context_.logic->isSavingSort.listen(this, again);
  if (context_.state) context_.state->edited.listen(this, again);
  refresh();
  // Texts only: a language change arrives while Qt walks the children, so the ring stays.
  core::followLanguage(this, [this] { setTexts(); });
}

void SortSaveButton::setTexts() {
  // The leading spaces keep the caption clear of the ring, which is painted over the button from x
  // 8 to 22.
  setText(saving_ ? QStringLiteral("      ") + shell::trKey("保存中") : QString());
  setToolTip(shell::trKey(saving_ ? shell::trNoop("保存中") : shell::trNoop("保存排序")));
}

void SortSaveButton::refresh() {
  saving_ = context_.logic->isSavingSort.value();
  const bool edited = context_.state && context_.state->edited.value();
  // The ring is made anew on each refresh, so the old one goes first or a second change while
  // saving would stack two.
  delete ring_;
  ring_ = nullptr;
  const QColor primary = widgets::colourOf(widgets::currentTheme().primary);
  setTexts();
  if (saving_) {
    setIcon(QIcon());
    setEnabled(false);
    ring_ = new ProgressRing(14, 2, primary, Qt::transparent, this);
    // Centres the 14 px ring vertically, taking a button lower than 36 as 36: (36 - 14) / 2 puts
    // it at y 11.
    ring_->move(8, (std::max(height(), 36) - 14) / 2);
    ring_->show();
  } else {
    setIconSize(QSize(20, 20));
    setIcon(rowIcon(RowIcon::save, edited ? primary : widgets::withOpacity(primary, 0.4), 20));
    setEnabled(edited);
  }
}

double reorderProxyScale(double t) { return 1.0 + 0.015 * easeOut(t); }

namespace sort_save_button {

// Grows the proxy's picture over the lift, then stops; ends with the proxy.
class ProxyLift final : public QObject {
 public:
  explicit ProxyLift(QLabel* label) : QObject(label), label_(label), base_(label->pixmap()) {
    start_ = core::Clock::instance().monotonicMs();
    timer_ = core::Clock::instance().repeating(std::chrono::milliseconds(16), this, [this] { step(); });
  }

 private:
  void step() {
    // Progress comes from the clock and not from counted ticks, so late ticks do not stretch the
    // 150 ms lift.
    const double t = double(core::Clock::instance().monotonicMs() - start_) / 150.0;
    const qreal ratio = base_.devicePixelRatio();
    // Works in logical pixels and scales from the untouched base_, so blur does not build up. A
    // 400 x 60 picture held at ratio 2 as 800 x 120 pixels ends, at scale 1.015, as 406 x 61
    // logical or 812 x 122 pixels.
    const QSize size = (QSizeF(base_.size()) / ratio * reorderProxyScale(t)).toSize();
    QPixmap scaled = base_.scaled(size * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    label_->setPixmap(scaled);
    label_->resize(size);
    if (t >= 1.0) timer_.cancel();
  }

  QLabel* label_;
  QPixmap base_;
  int64_t start_ = 0;
  core::TimerHandle timer_;
};

}  // namespace sort_save_button

void decorateReorderProxy(QWidget* proxy) {
  // Any proxy that is not a label is left as it is; a label without a picture gets the opacity but
  // no lift.
  auto* label = qobject_cast<QLabel*>(proxy);
  if (!label) return;
  auto* effect = new QGraphicsOpacityEffect(label);
  effect->setOpacity(0.96);
  label->setGraphicsEffect(effect);
  if (!label->pixmap().isNull()) new sort_save_button::ProxyLift(label);
}

}  // namespace pages
