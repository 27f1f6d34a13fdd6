/*
 * Shows one history entry as a card whose child widgets are thrown away and built anew for each
 * change of entry, theme or language. The highlight is kept apart from those children: it is a
 * number from 0 to 1 that the animation moves and paintEvent turns into colours and border width,
 * so a rebuild does not interrupt a running change. Clicks only call the given actions; the card's
 * own look changes when its owner calls setEntry again.
 */
#include "pages/page_share_guest/history/page_share_guest_history_item.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "pages/page_share_guest/history/page_share_guest_history_texts.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/page_share_dialogs/page_share_dialog_parts.h"

namespace pages {

namespace {
using namespace std::chrono_literals;
using widgets::DialogGlyph;
constexpr std::chrono::milliseconds kHighlightChange = 240ms;

// Mixes each channel, alpha included, in a straight line: t = 0 gives `from`, t = 1 gives `to`.
QColor blend(const QColor& from, const QColor& to, double t) {
  return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                          float(from.greenF() + (to.greenF() - from.greenF()) * t),
                          float(from.blueF() + (to.blueF() - from.blueF()) * t),
                          float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}
}  // namespace

PageShareGuestHistoryItem::PageShareGuestHistoryItem(Actions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("historyEntry"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  widgets::rebuildOnThemeChange(this, [this] {
    // Before the first setEntry there is no entry to build from.
    if (shown_) rebuild();
  });
}

PageShareGuestHistoryItem::~PageShareGuestHistoryItem() = default;

void PageShareGuestHistoryItem::setEntry(const services::PageShareGuestHistoryEntry& entry, bool suppressed, bool joining) {
  // Both flags have to be read before entry_ and shown_ are overwritten below.
  const bool wasHighlighted = shown_ && entry_.autoConnect;
  const bool firstShow = !shown_;
  entry_ = entry;
  suppressed_ = suppressed;
  joining_ = joining;
  shown_ = true;
  setProperty("stableKey", QString::fromStdString(entry.stableKey()));
  if (firstShow) {
    // The first entry takes its look at once; only later changes are animated.
    highlight_ = entry.autoConnect ? 1.0 : 0.0;
  } else if (wasHighlighted != entry.autoConnect) {
    // Starts from the present value, so a change reversed halfway does not jump: switched off at
    // 0.6, the highlight is 0.3 when the eased progress is 0.5.
    const double from = highlight_;
    const double to = entry.autoConnect ? 1.0 : 0.0;
    highlightAnimation_.start(this, kHighlightChange, QEasingCurve::OutCubic, [this, from, to](double eased) {
      highlight_ = from + (to - from) * eased;
      update();
    });
  }
  // Needed even when the highlight stays the same, since the texts and the enabled buttons depend
  // on the entry, `suppressed` and `joining`.
  rebuild();
}

void PageShareGuestHistoryItem::rebuild() {
  if (content_) {
    // Rebuilt from inside a click of its own buttons (a join starting changes the join
    // state at once): the old buttons go after the click has ended.
    content_->hide();
    // Losing its parent also takes the old content out of the layout, so only the new content is
    // laid out and found among the children.
    content_->setParent(nullptr);
    content_->deleteLater();
  }
  const widgets::DialogPalette palette = widgets::dialogPalette();
  content_ = new QWidget(this);
  layout()->addWidget(content_);
  auto* row = new QHBoxLayout(content_);
  row->setContentsMargins(14, 10, 8, 10);
  row->setSpacing(12);

  const QColor iconColour = entry_.autoConnect ? palette.primary : palette.secondaryText;
  auto* icon = widgets::glyphLabel(entry_.isPrivate ? DialogGlyph::lock : DialogGlyph::cast, iconColour, 28);
  icon->setObjectName(QStringLiteral("historyIcon"));
  icon->setProperty("glyph", entry_.isPrivate ? QStringLiteral("lock") : QStringLiteral("cast"));
  row->addWidget(icon, 0, Qt::AlignVCenter);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(3);
  texts->addWidget(widgets::elidedLabel(QString::fromStdString(entry_.title), 15, true, palette.text,
                                        QStringLiteral("historyTitle")));
  auto* sender = new QHBoxLayout;
  sender->setSpacing(4);
  sender->addWidget(widgets::glyphLabel(DialogGlyph::person, palette.secondaryText, 14), 0, Qt::AlignVCenter);
  // Only a missing name becomes "--"; a name that is present but empty is shown as it is.
  const QString senderName =
      entry_.senderDisplayName ? QString::fromStdString(*entry_.senderDisplayName) : QStringLiteral("--");
  sender->addWidget(widgets::elidedLabel(senderName, 12, false, palette.secondaryText, QStringLiteral("historySender")),
                    1);
  texts->addLayout(sender);
  texts->addWidget(widgets::elidedLabel(historyStatusLine(entry_, suppressed_), 12, false,
                                        entry_.autoConnect ? palette.primary : palette.secondaryText,
                                        QStringLiteral("historyStatus")));
  row->addLayout(texts, 1);

  auto* star = widgets::glyphButton(entry_.autoConnect ? DialogGlyph::starFilled : DialogGlyph::star,
                                    historyStarTooltip(entry_, suppressed_), QStringLiteral("historyStar"),
                                    entry_.autoConnect ? palette.primary : palette.secondaryText);
  star->setEnabled(historyStarEnabled(entry_, suppressed_));
  star->setProperty("filled", entry_.autoConnect);
  connect(star, &QToolButton::clicked, this, [this] {
    // Asks for the opposite of the entry's present setting. The star is not switched here; it
    // follows when setEntry brings the changed entry.
    if (actions_.setAutoConnect) actions_.setAutoConnect(entry_.stableKey(), !entry_.autoConnect);
  });
  auto* join = widgets::glyphButton(DialogGlyph::login, shell::trKey("加入"), QStringLiteral("historyJoin"), palette.primary);
  join->setEnabled(!joining_);
  connect(join, &QToolButton::clicked, this, [this] {
    // The action gets a reference to entry_, which a setEntry during the call overwrites, so a
    // receiver that needs the entry for longer must copy it.
    if (actions_.join) actions_.join(entry_);
  });
  auto* remove = widgets::glyphButton(DialogGlyph::trash, shell::trKey("删除记录"), QStringLiteral("historyRemove"),
                                      palette.secondaryText);
  connect(remove, &QToolButton::clicked, this, [this] {
    if (actions_.remove) actions_.remove(entry_);
  });
  for (QToolButton* button : {star, join, remove}) row->addWidget(button, 0, Qt::AlignVCenter);
  // A child created after its parent is already visible stays hidden until it is shown explicitly.
  content_->show();
  update();
}

void PageShareGuestHistoryItem::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Rebuilt after the event: the language change reaches the old children too.
  if (event->type() == QEvent::LanguageChange && shown_) {
    // Queued with this item as context, so the call is dropped if the item is destroyed first.
    QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
  }
}

void PageShareGuestHistoryItem::paintEvent(QPaintEvent*) {
  const widgets::DialogPalette palette = widgets::dialogPalette();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor plainFill = palette.card;
  const QColor tintedFill = blend(palette.card, palette.primary, 0.10);
  // A palette without a divider colour falls back to the outline colour.
  const QColor plainBorder = palette.divider.isValid() ? palette.divider : palette.outline;
  // The border grows from 1 to 2 pixels with the highlight.
  const double borderWidth = 1.0 + highlight_;
  painter.setPen(QPen(blend(plainBorder, palette.primary, highlight_), borderWidth));
  painter.setBrush(blend(plainFill, tintedFill, highlight_));
  // The pen is centred on the outline, so half its width is taken off on each side to keep the
  // stroke within the widget: 0.5 when plain, 1 when fully highlighted.
  const qreal inset = borderWidth / 2;
  painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 10, 10);
}

}  // namespace pages
