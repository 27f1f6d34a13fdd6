/*
 * Shows the public shares found by the service and starts a join from the one clicked. The list
 * holds no copy of the shares: changes to discovery, scanning or the shares call rebuild(), which
 * throws away the old rows and reads the service's state again. A change of the join state only
 * calls refreshJoinButtons(), so the rows and the scroll position stay as they are. A stacked
 * layout shows either the scrolled rows or an empty state that is created anew for each rebuild
 * that needs one.
 */
#include "pages/page_share_guest/join/page_share_guest_public_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/coro.h"
#include "pages/page_share_guest/join/page_share_guest_join_actions.h"
#include "pages/page_share_guest/page_share_guest_elided_label.h"
#include "pages/page_share_guest/page_share_guest_icons.h"
#include "pages/page_share_guest/page_share_guest_look.h"
#include "pages/page_share_guest/page_share_guest_page_context.h"
#include "services/page_share_guest/page_share_guest_service.h"
#include "translations/tr.h"

namespace pages {
namespace {

constexpr int kItemSpacing = 8;

// The label has no parent yet; the layout it is added to gives it one, and with that an owner.
QLabel* iconLabel(PageShareGuestIcon icon, const QColor& colour, int side) {
  auto* label = new QLabel;
  label->setPixmap(pageShareGuestPixmap(icon, colour, side));
  return label;
}

// Uses the eliding label, which asks for no width of its own, so a long title or sender name is
// cut instead of widening the row.
QLabel* lineLabel(const QString& text, int size, const QColor& colour, bool bold = false) {
  auto* label = new PageShareGuestElidedLabel(text);
  label->setStyleSheet(pageShareGuestTextStyle(size, colour, bold));
  return label;
}

}  // namespace

// Pages count from 0 in the summary and from 1 on screen: page 0 of a free share reads "第 1 页 ·
// 可加入".
QString PageShareGuestPublicListItem::infoText(const page_share::PageSharePublicSummary& summary) {
  return shell::trParams("第 @page 页", {{"page", QString::number(summary.page + 1)}}) + QStringLiteral(" · ") +
         (summary.receiverAvailable ? shell::trKey("可加入") : shell::trKey("已占用"));
}

// Builds the row from one summary. The availability is stored once and has no setter, so a share
// that becomes free or occupied is shown by a new item from the next rebuild.
PageShareGuestPublicListItem::PageShareGuestPublicListItem(const page_share::PageSharePublicSummary& summary,
                                                           bool joining, QWidget* parent)
    : QWidget(parent), join_(new QPushButton), available_(summary.receiverAvailable) {
  setObjectName(QStringLiteral("publicShareItem"));
  const PageShareGuestLook look = PageShareGuestLook::current();
  // A QWidget subclass does not paint a style sheet background unless this attribute is set; the
  // rounded card would be missing.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(
      QStringLiteral("QWidget#publicShareItem { background: %1; border-radius: 10px; }").arg(look.card.name()));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 10, 10, 10);
  row->setSpacing(12);
  auto* cast = summary.receiverAvailable ? iconLabel(PageShareGuestIcon::castConnected, look.accent, 28)
                                         : iconLabel(PageShareGuestIcon::cast, look.muted, 28);
  cast->setObjectName(summary.receiverAvailable ? QStringLiteral("shareFree") : QStringLiteral("shareOccupied"));
  row->addWidget(cast);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(3);
  auto* title = lineLabel(QString::fromStdString(summary.title), 15, look.text, true);
  title->setObjectName(QStringLiteral("publicShareTitle"));
  texts->addWidget(title);
  // The sender's name is optional; without one the whole line is left out rather than left blank.
  if (summary.senderDisplayName) {
    auto* sender = new QHBoxLayout;
    sender->setSpacing(4);
    sender->addWidget(iconLabel(PageShareGuestIcon::person, look.muted, 14));
    sender->addWidget(lineLabel(QString::fromStdString(*summary.senderDisplayName), 12, look.muted), 1);
    texts->addLayout(sender);
  }
  auto* info = new QHBoxLayout;
  info->setSpacing(4);
  if (summary.requiresPassword) {
    auto* lock = iconLabel(PageShareGuestIcon::lock, look.muted, 14);
    lock->setObjectName(QStringLiteral("sharePasswordMark"));
    info->addWidget(lock);
  }
  auto* infoLine = new QLabel(infoText(summary));
  infoLine->setTextFormat(Qt::PlainText);
  infoLine->setStyleSheet(pageShareGuestTextStyle(12, look.muted));
  infoLine->setObjectName(QStringLiteral("publicShareInfo"));
  info->addWidget(infoLine);
  if (summary.permissions.listenDeviceAudio) {
    auto* hearing = iconLabel(PageShareGuestIcon::hearing, look.muted, 14);
    hearing->setObjectName(QStringLiteral("shareListenMark"));
    info->addWidget(hearing);
  }
  if (summary.permissions.requestTalkToDevice) {
    auto* mic = iconLabel(PageShareGuestIcon::mic, look.muted, 14);
    mic->setObjectName(QStringLiteral("shareTalkMark"));
    info->addWidget(mic);
  }
  info->addStretch(1);
  texts->addLayout(info);
  row->addLayout(texts, 1);
  join_->setObjectName(QStringLiteral("publicShareJoin"));
  join_->setToolTip(shell::trKey("加入"));
  join_->setCursor(Qt::PointingHandCursor);
  // The muted pixmap is given for the disabled state explicitly; otherwise Qt would derive a
  // greyed image from the accent one.
  QIcon joinIcon(pageShareGuestPixmap(PageShareGuestIcon::login, look.accent, 22));
  joinIcon.addPixmap(pageShareGuestPixmap(PageShareGuestIcon::login, look.muted, 22), QIcon::Disabled);
  join_->setIcon(joinIcon);
  join_->setIconSize({22, 22});
  join_->setFixedSize(40, 40);
  join_->setFlat(true);
  row->addWidget(join_);
  setJoining(joining);
}

// Both conditions must hold, so the end of a join enables the free shares again while an occupied
// one stays disabled.
void PageShareGuestPublicListItem::setJoining(bool joining) { join_->setEnabled(available_ && !joining); }

PageShareGuestPublicList::PageShareGuestPublicList(services::PageShareGuestService& service,
                                                   PageShareGuestPageContext& page, QWidget* parent)
    : QWidget(parent),
      service_(service),
      page_(page),
      stack_(new QStackedLayout(this)),
      scroll_(new QScrollArea),
      items_(nullptr) {
  setObjectName(QStringLiteral("publicShareList"));
  scroll_->setObjectName(QStringLiteral("publicShareScroll"));
  // Makes the content follow the viewport's width, which is what lets the titles be cut at the
  // visible edge while only the height scrolls.
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("publicShareItems"));
  items_ = new QVBoxLayout(content);
  items_->setContentsMargins(0, 0, 6, 0);
  items_->setSpacing(kItemSpacing);
  // The content already has its layout here; QScrollArea needs the layout set before the widget is
  // handed over.
  scroll_->setWidget(content);
  stack_->addWidget(scroll_);

  auto& state = service_.state();
  // Each of these three values affects which rows or which empty state is shown, so each calls for
  // a full rebuild.
  state.discoveryEnabled.listen(this, [this](const bool&) { rebuild(); });
  state.discovering.listen(this, [this](const bool&) { rebuild(); });
  state.publicShares.listen(this, [this](const std::vector<page_share::PageSharePublicSummary>&) { rebuild(); });
  state.joinState.listen(this, [this](const services::PageShareGuestJoinState&) { refreshJoinButtons(); });
  rebuild();
}

// Clears the previous content, then chooses between the empty state and the rows. It can run at
// any time after the constructor has set up items_ and scroll_.
void PageShareGuestPublicList::rebuild() {
  const auto& state = service_.state();
  const PageShareGuestLook look = PageShareGuestLook::current();
  // The empty state is dropped even when another one follows, because its icon and text depend on
  // the state. The pointer is cleared since the rows path leaves it unset, and the next rebuild
  // would otherwise delete it twice.
  if (empty_) {
    stack_->removeWidget(empty_);
    delete empty_;
    empty_ = nullptr;
  }
  // takeAt() gives up ownership of the layout item, so it is deleted here; the widget it refers to
  // is separate. The closing stretch is an item too, with no widget. Detaching a row from its
  // parent also hides it from the child search in refreshJoinButtons() before its deletion is
  // carried out.
  while (QLayoutItem* item = items_->takeAt(0)) {
    // A clicked join button may be on the stack: its item goes later, out of the list now.
    if (QWidget* widget = item->widget()) {
      widget->setParent(nullptr);
      widget->deleteLater();
    }
    delete item;
  }
  const auto& shares = state.publicShares.value();
  // Discovery being off wins over any shares still in the state, so they are not listed while it
  // is off.
  if (!state.discoveryEnabled.value() || shares.empty()) {
    const bool off = !state.discoveryEnabled.value();
    const QString text =
        off ? shell::trKey("发现已关闭")
            : (state.discovering.value() ? shell::trKey("未发现公开分享") : shell::trKey("扫描不可用"));
    const QIcon icon = pageShareGuestIcon(off ? PageShareGuestIcon::radar : PageShareGuestIcon::cast, look.muted, 40);
    empty_ = page_.buildEmptyState(icon, text, this);
    stack_->addWidget(empty_);
    stack_->setCurrentWidget(empty_);
    return;
  }
  // Read afresh so that rows built in the middle of a join start with their buttons disabled.
  const bool joining = page_.isJoining();
  for (const page_share::PageSharePublicSummary& summary : shares) {
    auto* item = new PageShareGuestPublicListItem(summary, joining);
    // The summary is captured by value: the state's vector can be replaced and this row removed
    // while the join is still running.
    connect(item->joinButton(), &QPushButton::clicked, this, [this, summary] {
      core::launch(joinPageSharePublicSummary(service_, page_, this, summary), "加入公开分享");
    });
    items_->addWidget(item);
  }
  // Takes up the spare height, so a few rows stay at the top instead of spreading out.
  items_->addStretch(1);
  stack_->setCurrentWidget(scroll_);
}

// The rows are direct children of the scrolled content because its layout adopted them, so the
// search need not go deeper.
void PageShareGuestPublicList::refreshJoinButtons() {
  const bool joining = page_.isJoining();
  for (auto* item : scroll_->widget()->findChildren<PageShareGuestPublicListItem*>(Qt::FindDirectChildrenOnly))
    item->setJoining(joining);
}

}  // namespace pages
