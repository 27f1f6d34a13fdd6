/*
 * Builds the dialog that lists the shares with their actions and the requests waiting for
 * approval. A change of the service's sessions or of the coordinator's spotlight discards the list
 * and builds it anew, so widgets hold no state worth keeping and handlers capture copies of ids
 * and sessions. A spotlight notice moves its share to the top, lights the matching row, starts the
 * pulse and scrolls there. Button clicks launch coroutines that call the service; those that touch
 * the dialog after a wait check a QPointer first, as it may have closed meanwhile.
 */
#include "widgets/page_share_dialogs/page_share_management_dialog.h"

#include <QEasingCurve>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/clock_animation.h"
#include "core/coro.h"
#include "core/overlay_messages.h"
#include "logging/kq_log.h"
#include "page_share/page_share_session_service.h"
#include "player_binding/player_modes.h"
#include "translations/tr.h"
#include "widgets/controls/toolbar_icons.h"
#include "widgets/message_dialog/alert_dialog.h"
#include "widgets/message_dialog/dialog_look.h"
#include "widgets/message_dialog/message_dialog.h"
#include "widgets/page_share_dialogs/page_share_create_dialog.h"
#include "widgets/page_share_dialogs/page_share_dialog_parts.h"
#include "widgets/page_share_dialogs/page_share_invite_code_dialog.h"
#include "widgets/page_share_dialogs/page_share_management_coordinator.h"
#include "widgets/page_share_dialogs/page_share_spotlight_pulse.h"

namespace widgets {

namespace {

using page_share::PageShareSession;
using page_share::PageShareSessionStatus;
using page_share::PageShareSourceType;

constexpr std::chrono::milliseconds kManagementNotice{2000};

// The colour is a pointer to a DialogPalette member, so the table can be constexpr and the actual
// colour is looked up in the palette of the dialog that uses it.
struct StatusLook {
  PageShareSessionStatus status;
  const char* label;
  QColor DialogPalette::*colour;
};
// trNoop leaves the label untranslated here; _buildSessionItem passes it through trKey when the
// subtitle is made.
constexpr StatusLook kStatusLooks[] = {
    {PageShareSessionStatus::preparing, shell::trNoop("准备中"), &DialogPalette::tertiary},
    {PageShareSessionStatus::active, shell::trNoop("分享中"), &DialogPalette::green},
    {PageShareSessionStatus::stopping, shell::trNoop("停止中"), &DialogPalette::tertiary},
    {PageShareSessionStatus::stopped, shell::trNoop("已停止"), &DialogPalette::outline},
    {PageShareSessionStatus::failed, shell::trNoop("创建失败"), &DialogPalette::error},
};
// A status without an entry falls back to the first one, preparing, so the reference returned is
// valid for any input.
const StatusLook& statusLook(PageShareSessionStatus status) {
  for (const StatusLook& look : kStatusLooks) {
    if (look.status == status) return look;
  }
  return kStatusLooks[0];
}

// The stored page counts from zero and is shown from one: page 0 of the main window gives "主窗口 · 第
// 1 页", page 1 of extension window 3 gives "扩展窗口 3 · 第 2 页".
QString _sourceLabel(const page_share::PageShareSource& source) {
  const QString window = source.type == PageShareSourceType::mainWindow
                             ? shell::trKey("主窗口")
                             : shell::trKey("扩展窗口") + QLatin1Char(' ') + QString::number(source.sourceWindowId);
  return window + QStringLiteral(" · ") + shell::trParams("第 @page 页", {{"page", QString::number(source.page + 1)}});
}

QColor blend(const QColor& a, const QColor& b, double t) {
  const auto mix = [t](float x, float y) { return x + (y - x) * static_cast<float>(t); };
  QColor out;
  out.setRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()),
              mix(a.alphaF(), b.alphaF()));
  return out;
}

// A request row: transparent, or highlighted (pulsing for a waiting receiver).
class RequestRow final : public QWidget {
 public:
  // pulsing takes its colours from the shared pulse at each paint; still has fixed colours and
  // ignores the pulse.
  enum class Highlight { none, pulsing, still };
  // The pulse is borrowed from the dialog, not owned; a null one counts as value 0. The
  // "spotlight" property tells from outside whether the row is lit.
  RequestRow(Highlight highlight, const DialogPalette& palette, const SpotlightPulse* pulse)
      : highlight_(highlight), palette_(palette), pulse_(pulse) {
    setProperty("spotlight", highlight != Highlight::none);
  }
  // The eased pulse value the row was last drawn with.
  double drawnValue() const { return drawn_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (highlight_ == Highlight::none) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor background;
    QColor border;
    if (highlight_ == Highlight::pulsing) {
      QEasingCurve curve(QEasingCurve::InOutCubic);
      // The pulse's linear value is eased here, at paint time. A value of 0.25 becomes 4 × 0.25³ =
      // 0.0625, so the background is mixed at 0.38 + 0.42 × 0.0625 ≈ 0.41. Over a full swing the
      // mix runs from 0.38 to 0.80, so a pulsing row stays tinted even at its lowest point.
      drawn_ = curve.valueForProgress(pulse_ ? pulse_->value() : 0.0);
      background = blend(palette_.surface, palette_.primaryContainer, 0.38 + 0.42 * drawn_);
      border = blend(withOpacity(palette_.primary, 0.45), palette_.primary, drawn_);
    } else {
      background = withOpacity(palette_.primaryContainer, 0.55);
      border = palette_.primary;
    }
    painter.setPen(QPen(border, 1.5));
    painter.setBrush(background);
    // The inset is half the pen's width of 1.5, which keeps the whole stroke inside the widget;
    // without it the outer half would be clipped.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 6, 6);
  }

 private:
  Highlight highlight_;
  DialogPalette palette_;
  const SpotlightPulse* pulse_;
  mutable double drawn_ = 0;
};

// Lives for one showing. The coordinator outlives the showing and holds the spotlight; this class
// holds what belongs to the presentation: the lit row, the pulse, its timer and the scroll
// animation.
class ManagementDialog final : public MessageDialog {
 public:
  // The pulse callback publishes its state as properties and repaints just the lit row, so a pulse
  // step costs no rebuild. The row may be missing, when the notice matches nothing in the list.
  ManagementDialog(QWidget* host, PageShareManagementDialogCoordinator& coordinator)
      : MessageDialog(host, Outside::closes), coordinator_(coordinator), service_(coordinator.service()),
        pulse_(this, [this] {
          setProperty("pulseRunning", pulse_.isRunning());
          setProperty("pulseValue", pulse_.value());
          if (spotlightRow_) spotlightRow_->update();
        }) {
    setObjectName(QStringLiteral("pageShareManagementDialog"));
    palette_ = dialogPalette();
    auto* content = new QWidget;
    content->setFixedWidth(kManagementContentWidth + 2 * kDialogPadding);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kDialogPadding, kDialogPadding, kDialogPadding, 16);
    column->setSpacing(10);
    column->addWidget(dialogTitleRow(DialogGlyph::cast, shell::trKey("分享管理"), palette_));
    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("shareList"));
    scroll_->setFixedSize(kManagementContentWidth, kManagementContentHeight);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    column->addWidget(scroll_);
    auto* close = new QPushButton(shell::trKey("关闭"));
    close->setObjectName(QStringLiteral("close"));
    close->setFlat(true);
    connect(close, &QPushButton::clicked, this, [this] { reject(); });
    column->addLayout(actionRow({close}));
    setContent(content, palette_.card, 16);

    // Fills the list before the listeners are attached, so the restart below already finds a row
    // to scroll to.
    rebuild();
    service_.sessions().listen(this, [this](const auto&) { rebuild(); });
    // rebuild comes first because the restart scrolls to the row which the new list has created. A
    // cleared spotlight just rebuilds, which removes the highlight.
    coordinator_.approvalSpotlight().listen(this, [this](const auto& notice) {
      rebuild();
      if (notice && !sameNotice(*notice)) _restartApprovalSpotlight();
    });
    // Covers a notice that was offered before this dialog existed, as when show is called with
    // one. The listener may not have reported it.
    if (coordinator_.approvalSpotlight().value()) _restartApprovalSpotlight();
  }
  // Drops a pending hold, so the timer does not act on a pulse that is being destroyed.
  ~ManagementDialog() override { stopTimer_.cancel(); }

 protected:
  // The available space is ignored: the content has this same fixed width, and the two must be
  // changed together.
  int cardWidth(const QRect&) const override { return kManagementContentWidth + 2 * kDialogPadding; }

 private:
  // True when the spotlight was already restarted for this very notice. Setting an equal notice
  // again then rebuilds the list but neither restarts the pulse nor scrolls the user away. All
  // four fields have to match, so another receiver under the same sequence counts as new.
  bool sameNotice(const page_share::PageSharePendingApprovalNotice& notice) const {
    return restartedFor_ && restartedFor_->sequence == notice.sequence && restartedFor_->sessionId == notice.sessionId &&
           restartedFor_->receiverId == notice.receiverId && restartedFor_->audioRequestId == notice.audioRequestId;
  }

  // Begins the attention phase for the current notice: the row pulses for kSpotlightPulseFor, then
  // rests at kSpotlightHeldValue, still highlighted.
  void _restartApprovalSpotlight() {
    restartedFor_ = coordinator_.approvalSpotlight().value();
    // The timer of an earlier notice has to go first, or it would freeze the new pulse too early.
    stopTimer_.cancel();
    pulse_.start();
    stopTimer_ = core::Clock::instance().singleShot(kSpotlightPulseFor, this, [this] { pulse_.hold(kSpotlightHeldValue); });
    // After the next frame, when the rows are laid out.
    core::Clock::instance().singleShot(std::chrono::milliseconds(0), this, [this] { scrollToSpotlight(); });
  }

  void scrollToSpotlight() {
    // No row is lit when the share is not in the list or the request has already been answered.
    if (!spotlightRow_) return;
    QScrollBar* bar = scroll_->verticalScrollBar();
    // Applies pending geometry now; without it a list built a moment ago could report outdated row
    // positions and heights.
    scroll_->widget()->layout()->activate();
    // Measured within the list widget, not the viewport, so the result does not depend on the
    // present scroll offset.
    const int top = spotlightRow_->mapTo(scroll_->widget(), QPoint(0, 0)).y();
    const int viewport = scroll_->viewport()->height();
    // Places the row at a fixed fraction of the free height. Were the alignment 0.5, a row at 600
    // with height 40 in a viewport of 400 would give 600 − 0.5 × 360 = 420. The clamp keeps rows
    // near either end within the scroll range, so a maximum of 300 turns 420 into 300.
    const int target = std::clamp(
        static_cast<int>(std::lround(top - kSpotlightScrollAlignment * (viewport - spotlightRow_->height()))),
        bar->minimum(), bar->maximum());
    const int from = bar->value();
    setProperty("spotlightScrollTarget", target);
    // Start and target are fixed when the animation begins, and each step sets an absolute
    // position. The captured bar belongs to the scroll area, not to the list, so it survives a
    // rebuild during the animation.
    scrollAnimation_.start(this, kSpotlightScroll, QEasingCurve::OutCubic, [bar, from, target](double eased) {
      bar->setValue(from + static_cast<int>(std::lround((target - from) * eased)));
    });
  }

  // Replaces the whole list from the current sessions and spotlight. It runs for each change the
  // listeners report, so nothing that must last may be kept in the row widgets.
  void rebuild() {
    // Read before the list is replaced and put back at the end, so an update elsewhere does not
    // throw the user back to the top.
    const int scrolled = scroll_->verticalScrollBar()->value();
    // Cleared first, since the old row still exists until setWidget below. If nothing is lit in
    // the new list, the pointer must not keep naming the old row.
    spotlightRow_ = nullptr;
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("shareItems"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(8);
    // A copy, because the spotlight may reorder it; the service's own order stays untouched.
    std::vector<PageShareSession> sessions = service_.sessions().value();
    const auto& spotlight = coordinator_.approvalSpotlight().value();
    if (sessions.empty()) {
      column->addStretch();
      column->addWidget(glyphLabel(DialogGlyph::screenShare, palette_.outline, 64), 0, Qt::AlignHCenter);
      auto* empty = styledLabel(shell::trKey("暂无分享"), {15, false, palette_.outline});
      empty->setObjectName(QStringLiteral("noShares"));
      column->addWidget(empty);
      column->addStretch();
    } else {
      if (spotlight) {
        const auto found = std::find_if(sessions.begin(), sessions.end(),
                                        [&](const PageShareSession& s) { return s.sessionId == spotlight->sessionId; });
        // Moves the spotlighted share to the front and keeps the others in order: with c lit, a b
        // c d becomes c a b d. A share already in front, or not found, changes nothing.
        if (found != sessions.end() && found != sessions.begin()) std::rotate(sessions.begin(), found, found + 1);
      }
      for (const PageShareSession& session : sessions) column->addWidget(_buildSessionItem(session));
      // Takes up the spare height, so a few cards stay at the top instead of spreading over the
      // viewport.
      column->addStretch();
    }
    // The scroll area takes ownership of the new list and deletes the previous one, with its rows
    // and their connections.
    scroll_->setWidget(list);
    scroll_->verticalScrollBar()->setValue(scrolled);
  }

  // Builds one card: the header with its buttons, the connected receiver, then receivers and audio
  // requests awaiting an answer. The card is a snapshot, and its handlers work with the session as
  // it was at build time; later changes appear with the next rebuild.
  QWidget* _buildSessionItem(const PageShareSession& s) {
    const PageShareSessionStatus t = s.status;
    // Decides between stop and clear, exactly one of which is shown. stopping still counts as
    // running, so a share cannot be cleared before it has stopped or failed.
    const bool running =
        t == PageShareSessionStatus::preparing || t == PageShareSessionStatus::active || t == PageShareSessionStatus::stopping;
    const bool active = t == PageShareSessionStatus::active;
    const bool restorable = service_.canRestoreSession(s);
    const StatusLook& look = statusLook(t);
    const QColor statusColour = palette_.*look.colour;

    auto* item = new QWidget;
    item->setObjectName(QStringLiteral("sessionItem"));
    item->setProperty("sessionId", QString::fromStdString(s.sessionId));
    item->setAttribute(Qt::WA_StyledBackground);
    // Selecting by object name keeps the border on the card; a bare declaration would also give
    // one to the child widgets.
    item->setStyleSheet(QStringLiteral("QWidget#sessionItem { border: 1px solid %1; border-radius: 6px; }")
                            .arg(withOpacity(palette_.outline, 0.45).name(QColor::HexArgb)));
    auto* column = new QVBoxLayout(item);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* layoutGlyph = new QLabel;
    // The stored number is forced into 0 to 11 before the cast, so −1 draws layout 0 and 15 draws
    // layout 11 rather than casting an arbitrary value to the enum.
    const auto mode = static_cast<player_binding::LayoutMode>(std::clamp<int64_t>(s.source.layoutType, 0, 11));
    layoutGlyph->setPixmap(layoutIcon(mode, statusColour, 28, 2.0));
    layoutGlyph->setFixedSize(28, 28);
    layoutGlyph->setObjectName(QStringLiteral("layoutGlyph"));
    layoutGlyph->setProperty("tint", statusColour.name());
    header->addWidget(layoutGlyph);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(elidedLabel(QString::fromStdString(s.title), 15, true, palette_.text, QStringLiteral("title")));
    const QString subtitle = _sourceLabel(s.source) + QStringLiteral(" · ") + shell::trKey(look.label) +
                             QStringLiteral(" · ") + (s.isPublic ? shell::trKey("公开") : shell::trKey("私有"));
    texts->addWidget(elidedLabel(subtitle, 12, false, palette_.secondaryText, QStringLiteral("subtitle")));
    header->addLayout(texts, 1);

    // Adds the button to the header, or returns null when it is not to be shown, which skips the
    // connect at the call. The calls run in display order, from left to right. The cast gives both
    // returns the same type.
    const auto button = [&](bool shown, DialogGlyph glyph, const QString& tooltip, const char* name, const QColor& colour) {
      if (!shown) return static_cast<QToolButton*>(nullptr);
      auto* b = glyphButton(glyph, tooltip, QString::fromLatin1(name), colour);
      header->addWidget(b);
      return b;
    };
    const std::string id = s.sessionId;
    // Also offered for an inactive share that can be restored, so its options can be changed
    // before it is started again.
    if (auto* b = button(active || restorable, DialogGlyph::tune, shell::trKey("编辑分享配置"), "edit", palette_.primary))
      connect(b, &QToolButton::clicked, this, [this, s] { core::launch(_editSession(s), "edit page share"); });
    if (auto* b = button(active, DialogGlyph::locate, shell::trKey("查看分享页面"), "locate", palette_.primary))
      connect(b, &QToolButton::clicked, this, [this, s] { core::launch(_locateSession(s), "locate page share"); });
    if (auto* b = button(active, DialogGlyph::qrCode, shell::trKey("分享码与二维码"), "inviteCode", palette_.primary))
      connect(b, &QToolButton::clicked, this, [this, s] {
        core::launch(showPageShareInviteCodeDialog(this, s, &service_), "show page share invite code");
      });
    if (auto* b = button(restorable, DialogGlyph::restart, shell::trKey("恢复分享"), "restore", palette_.primary))
      connect(b, &QToolButton::clicked, this, [this, s] { core::launch(_restoreSession(s), "restore page share"); });
    if (auto* b = button(running, DialogGlyph::stop, shell::trKey("停止分享"), "stop", palette_.error)) {
      // While stopping, the button stays in place but is disabled, so a second stop cannot be sent
      // from here.
      b->setEnabled(t != PageShareSessionStatus::stopping);
      connect(b, &QToolButton::clicked, this, [this, id] { core::launch(service_.stopShare(id), "stop page share"); });
    }
    if (auto* b = button(!running, DialogGlyph::trash, shell::trKey("清理记录"), "clear", palette_.error))
      connect(b, &QToolButton::clicked, this, [this, s] { core::launch(_confirmDismissSession(s), "clear page share"); });
    column->addLayout(header);

    if (const auto receiver = service_.connectedReceiverFor(id)) {
      column->addWidget(dividerLine(palette_.divider, Qt::Horizontal));
      auto* row = new QHBoxLayout;
      row->addWidget(glyphLabel(DialogGlyph::person, palette_.primary));
      row->addWidget(elidedLabel(shell::trKey("已接入") + QStringLiteral(" · ") + QString::fromStdString(receiver->displayName),
                                 13, false, palette_.text, QStringLiteral("connectedReceiver")),
                     1);
      auto* disconnect = textButton(DialogGlyph::linkOff, shell::trKey("断开接收端"), "disconnect", palette_.error);
      // Copied, as the click comes long after this function and its local receiver are gone.
      const std::string receiverId = receiver->receiverId;
      connect(disconnect, &QPushButton::clicked, this, [this, id, receiverId] {
        core::launch(service_.disconnectReceiver(id, receiverId), "disconnect page share receiver");
      });
      row->addWidget(disconnect);
      column->addLayout(row);
    }

    const auto& spotlight = coordinator_.approvalSpotlight().value();
    const auto pending = service_.pendingReceiversFor(id);
    if (!pending.empty()) {
      column->addWidget(dividerLine(palette_.divider, Qt::Horizontal));
      column->addWidget(heading(shell::trKey("待审批") + QStringLiteral(" (%1)").arg(pending.size()), "pendingHeading"));
      for (const auto& receiver : pending) {
        // A notice that carries an audioRequestId concerns the audio section, so it does not light
        // the receiver's row here even when the receiver is the same.
        const bool lit = spotlight && spotlight->sessionId == id && !spotlight->audioRequestId &&
                         spotlight->receiverId == receiver.receiverId;
        auto* row = requestRow(lit ? RequestRow::Highlight::pulsing : RequestRow::Highlight::none,
                               QString::fromStdString("pending:" + receiver.receiverId));
        // The cast relies on requestRow giving each row a QHBoxLayout; changing the layout there
        // breaks this and the audio rows below.
        auto* layout = static_cast<QHBoxLayout*>(row->layout());
        layout->addWidget(glyphLabel(DialogGlyph::personSearch, lit ? palette_.primary : palette_.secondaryText));
        layout->addWidget(elidedLabel(QString::fromStdString(receiver.displayName), 13, false, palette_.text), 1);
        const std::string receiverId = receiver.receiverId;
        auto* reject = textButton(DialogGlyph::close, shell::trKey("拒绝"), "reject", palette_.secondaryText);
        connect(reject, &QPushButton::clicked, this, [this, id, receiverId] {
          core::launch(service_.resolvePendingReceiver(false, receiverId, id), "reject page share receiver");
        });
        auto* approve = textButton(DialogGlyph::check, shell::trKey("允许接入"), "approve", palette_.primary);
        connect(approve, &QPushButton::clicked, this, [this, id, receiverId] {
          core::launch(service_.resolvePendingReceiver(true, receiverId, id), "approve page share receiver");
        });
        layout->addWidget(reject);
        layout->addWidget(approve);
        column->addWidget(row);
      }
    }

    const auto requests = service_.pendingAudioRequestsFor(id);
    if (!requests.empty()) {
      column->addWidget(dividerLine(palette_.divider, Qt::Horizontal));
      column->addWidget(heading(shell::trKey("设备音频审批") + QStringLiteral(" (%1)").arg(requests.size()), "audioHeading"));
      for (const auto& request : requests) {
        const bool talk = request.kind == page_share::PageShareAudioControlKind::talk;
        // The request id decides; a notice without an audioRequestId matches no request here.
        const bool lit = spotlight && spotlight->sessionId == id && spotlight->audioRequestId == request.requestId;
        auto* row = requestRow(lit ? RequestRow::Highlight::still : RequestRow::Highlight::none,
                               QString::fromStdString("audio:" + request.requestId));
        auto* layout = static_cast<QHBoxLayout*>(row->layout());
        layout->addWidget(glyphLabel(talk ? DialogGlyph::microphone : DialogGlyph::ear,
                                     lit ? palette_.primary : palette_.secondaryText));
        const QString text = QString::fromStdString(request.receiver.displayName) + QStringLiteral(" · ") +
                             (talk ? shell::trKey("申请对讲") : shell::trKey("申请监听")) + QStringLiteral(" · ") +
                             QString::fromStdString(request.target.title);
        layout->addWidget(elidedLabel(text, 13, false, palette_.text, QStringLiteral("requestText")), 1);
        const std::string requestId = request.requestId;
        auto* reject = textButton(DialogGlyph::close, shell::trKey("拒绝"), "reject", palette_.secondaryText);
        connect(reject, &QPushButton::clicked, this, [this, id, requestId] {
          core::launch(service_.resolvePendingAudioRequest(false, requestId, id), "reject page share audio");
        });
        auto* approve = glyphButton(DialogGlyph::check, talk ? shell::trKey("允许对讲") : shell::trKey("允许监听"),
                                    QStringLiteral("approve"), palette_.primary);
        connect(approve, &QToolButton::clicked, this, [this, id, requestId] {
          core::launch(service_.resolvePendingAudioRequest(true, requestId, id), "approve page share audio");
        });
        layout->addWidget(reject);
        layout->addWidget(approve);
        column->addWidget(row);
      }
    }
    return item;
  }

  // Besides building the row, records a lit one as spotlightRow_, which the pulse callback and
  // scrollToSpotlight use. Were two rows lit in one rebuild, the last would win.
  RequestRow* requestRow(RequestRow::Highlight highlight, const QString& name) {
    auto* row = new RequestRow(highlight, palette_, &pulse_);
    row->setObjectName(name);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(8);
    if (highlight != RequestRow::Highlight::none) spotlightRow_ = row;
    return row;
  }

  QLabel* heading(const QString& text, const char* name) const {
    auto* label = styledLabel(text, {13, true, palette_.text}, Qt::AlignLeft | Qt::AlignVCenter);
    label->setObjectName(QString::fromLatin1(name));
    return label;
  }

  static QPushButton* textButton(DialogGlyph glyph, const QString& text, const char* name, const QColor& colour) {
    auto* button = new QPushButton(glyphIcon(glyph, colour, 16), text);
    button->setObjectName(QString::fromLatin1(name));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 4px 8px; }").arg(colour.name()));
    return button;
  }

  // Asks for new options, starting from the share's present ones, and applies them. The session is
  // taken by value, so it lives in the coroutine's frame even when a rebuild removes the card that
  // was clicked.
  QCoro::Task<void> _editSession(PageShareSession s) {
    QPointer<ManagementDialog> self(this);
    // Fetched before the first wait: afterwards the dialog may be gone, and service_ could no
    // longer be read through it.
    page_share::PageShareSessionService& service = service_;
    page_share::PageShareCreateOptions options;
    options.title = s.title;
    options.isPublic = s.isPublic;
    options.requiresPassword = s.requiresPassword;
    options.permissions = s.permissions;
    options.allowPersistentAuthorization = s.allowPersistentAuthorization;
    auto asking = showPageShareCreateDialog(this, QString::fromStdString(s.title), options);
    std::optional<page_share::PageShareCreateOptions> chosen = co_await std::move(asking);
    // Cancelled: nothing is sent and no message appears.
    if (!chosen) co_return;
    auto updating = service.updateShareOptions(s.sessionId, std::move(*chosen));
    const page_share::PageShareResult<PageShareSession> updated = co_await std::move(updating);
    if (!updated.ok()) {
      KQLog::warn("更新分页分享配置失败 session=" + s.sessionId + ": " + updated.errorMessage + "\n");
      (void)core::Snack::show(shell::trKey("更新分享配置失败"), shell::trKey("提示"), kManagementNotice);
      co_return;
    }
    const PageShareSession& now = *updated.value;
    // The code is shown just when the edit turned a public share private and the share is active.
    // A share that was private before gets no dialog, nor does a stopped one whose options were
    // edited. Without the management dialog there is no parent left, so this step is skipped but
    // the success message still appears.
    if (s.isPublic && !now.isPublic && now.status == PageShareSessionStatus::active && self) {
      auto showing = showPageShareInviteCodeDialog(self, now, &service);
      co_await std::move(showing);
    }
    (void)core::Snack::show(shell::trKey("分享配置已更新"), shell::trKey("提示"), kManagementNotice);
  }

  QCoro::Task<void> _locateSession(PageShareSession s) {
    QPointer<ManagementDialog> self(this);
    auto locating = coordinator_.locateSession(std::move(s));
    const bool shown = co_await std::move(locating);
    // Closing on success uncovers the page and also completes the coordinator's show. When nothing
    // could be located the dialog stays open.
    if (shown && self) self->reject();
  }

  // Restores a stopped or failed share, then shows the invite code if it is private, since a
  // receiver needs that code to join.
  QCoro::Task<void> _restoreSession(PageShareSession s) {
    QPointer<ManagementDialog> self(this);
    page_share::PageShareSessionService& service = service_;
    auto restoring = service.restoreShare(s.sessionId);
    const page_share::PageShareResult<PageShareSession> restored = co_await std::move(restoring);
    if (!restored.ok()) {
      // This refusal gets its own message because the user can act on it: the page already has an
      // active share, which has to end first.
      const bool alreadyShared = restored.errorCode == "pageAlreadyShared";
      (void)core::Snack::show(alreadyShared ? shell::trKey("当前页面已有活动分享，无法恢复") : shell::trKey("恢复分享失败"),
                              shell::trKey("提示"), kManagementNotice);
      co_return;
    }
    if (!restored.value->isPublic && self) {
      auto showing = showPageShareInviteCodeDialog(self, *restored.value, &service);
      // Waits until the code dialog has closed, so the success message comes after it.
      co_await std::move(showing);
    }
    (void)core::Snack::show(shell::trKey("分享已恢复"), shell::trKey("提示"), kManagementNotice);
  }

  QCoro::Task<void> _confirmDismissSession(PageShareSession s) {
    QPointer<ManagementDialog> self(this);
    page_share::PageShareSessionService& service = service_;
    AlertDialogSpec spec;
    spec.title = shell::trKey("删除分享记录");
    spec.message = shell::trKey("确定删除此分享记录吗？") + QLatin1Char('\n') + QString::fromStdString(s.title) +
                   QStringLiteral("\n\n") + shell::trKey("删除后将无法从分享管理中恢复此记录。");
    spec.actions = {{shell::trKey("取消"), palette_.secondaryText}, {shell::trKey("删除"), palette_.error}};
    auto asking = showAlertDialog(this, std::move(spec));
    const std::optional<int> answer = co_await std::move(asking);
    // The answer is an index into the actions above: 0 is 取消, 1 is 删除. Closing the alert without a
    // choice gives no value, which does not equal 1, so the record stays. Reordering the actions
    // requires changing this number.
    if (answer == 1) (void)service.dismissInactiveSession(s.sessionId);
  }

  PageShareManagementDialogCoordinator& coordinator_;
  page_share::PageShareSessionService& service_;
  // Read once in the constructor; later rebuilds use the same colours.
  DialogPalette palette_;
  QScrollArea* scroll_ = nullptr;
  // Points into the current list and becomes null by itself when that list is deleted.
  QPointer<RequestRow> spotlightRow_;
  // Declared after spotlightRow_, so it is destroyed before it; the pulse callback reads that
  // pointer.
  SpotlightPulse pulse_;
  core::TimerHandle stopTimer_;
  core::ClockAnimation scrollAnimation_;
  // The notice of the last restart, which sameNotice compares with; empty until the first one.
  std::optional<page_share::PageSharePendingApprovalNotice> restartedFor_;
};

}  // namespace

// Null when the context yields no host to place the dialog on; the coordinator then ends its show
// at once.
MessageDialog* makePageShareManagementDialog(QWidget* context, PageShareManagementDialogCoordinator& coordinator) {
  QWidget* host = dialogHostOf(context);
  return host ? new ManagementDialog(host, coordinator) : nullptr;
}

// Completes when the dialog has closed. Its result is dropped, because the actions have already
// taken effect through the service.
QCoro::Task<void> runPageShareManagementDialog(MessageDialog* dialog, QWidget* context) {
  auto shown = core::execDialog(dialog, navigatorOf(context));
  (void)co_await std::move(shown);
}

}  // namespace widgets
