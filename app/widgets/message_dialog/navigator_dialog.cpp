/*
 * Opens a modal dialog around a navigator of its own and completes with the dialog's result code.
 * That navigator is given the root navigator's route table and its first page before the dialog is
 * shown. The dialog is either a card layered inside a host window or a separate frameless window,
 * and core::execDialog runs both on the root navigator. A page inside therefore leaves through
 * dialogPageBack, which pops the root and not the navigator the page sits in.
 */
#include "widgets/message_dialog/navigator_dialog.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/dialogs.h"
#include "core/navigator.h"
#include "core/overlay_messages.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/message_dialog/dialog_look.h"
#include "widgets/message_dialog/message_dialog.h"

namespace widgets {

namespace {

constexpr int kNavigatorCardRadius = 16;

// The page for a route name the dialog's navigator does not know: a back button
// ("返回") that closes the dialog, over the text "迷失了".
QWidget* lostPage(core::Navigator* navigator) {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  auto* back = new QPushButton(QStringLiteral("‹"), page);
  back->setObjectName(QStringLiteral("lostRouteBack"));
  back->setToolTip(shell::trKey("返回"));
  back->setFlat(true);
  back->setFixedSize(40, 40);
  back->setCursor(Qt::PointingHandCursor);
  back->setStyleSheet(QStringLiteral("font-size: 24px;"));
  QObject::connect(back, &QPushButton::clicked, navigator, [] { dialogPageBack(); });
  auto* text = new QLabel(shell::trKey("迷失了"), page);
  text->setObjectName(QStringLiteral("lostRouteText"));
  text->setAlignment(Qt::AlignCenter);
  column->addWidget(back, 0, Qt::AlignLeft | Qt::AlignTop);
  column->addStretch();
  column->addWidget(text, 0, Qt::AlignCenter);
  column->addStretch();
  return page;
}

core::Navigator* dialogNavigator(const NavigatorDialogSpec& spec, core::Navigator* root, QWidget* parent) {
  // With no root the table is empty and any route name ends at the lost page. That page is set
  // before the caller pushes the initial route, so a wrong initial name is covered too.
  auto* navigator = new core::Navigator(root ? root->table() : core::RouteTable{}, parent);
  navigator->setObjectName(QStringLiteral("dialogNavigator"));
  navigator->setUnknownRoute({QString(), [navigator] { return lostPage(navigator); }, {}});
  if (spec.navigatorId) navigator->setId(*spec.navigatorId);
  return navigator;
}

// The card's content: the spec's size, which the card takes.
class FixedSizeContent final : public QWidget {
 public:
  explicit FixedSizeContent(QSize size) : size_(size) { setFixedSize(size); }
  // Without this override a widget with a layout reports the hint of the pages inside it, and
  // MessageDialog takes the card's width from the hint.
  QSize sizeHint() const override { return size_; }

 private:
  QSize size_;
};

// The form a click outside closes: a card of the spec's size over the root's window.
class NavigatorCard final : public MessageDialog {
 public:
  // The host is a QPointer: a window destroyed in the meantime reads as null, and the card falls
  // back to the root's window.
  NavigatorCard(const NavigatorDialogSpec& spec, core::Navigator* root)
      : MessageDialog(spec.host ? spec.host.data() : dialogHostOf(root), Outside::closes) {
    setObjectName(QStringLiteral("navigatorDialog"));
    auto* content = new FixedSizeContent(spec.size);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    navigator_ = dialogNavigator(spec, root, content);
    layout->addWidget(navigator_);
    setContent(content, dialogStyles(currentTheme()).dialog, kNavigatorCardRadius);
  }
  core::Navigator* navigator() const { return navigator_; }

 private:
  core::Navigator* navigator_;
};

}  // namespace

QCoro::Task<int> openNavigatorDialog(NavigatorDialogSpec spec) {
  core::Navigator* root = core::Navigator::root();
  if (spec.closesOutside) {
    auto* card = new NavigatorCard(spec, root);
    card->navigator()->pushNamed(spec.initialRoute, std::move(spec.arguments));
    // A click on the barrier or Escape ends in reject(), so the code is then QDialog::Rejected
    // (0).
    co_return co_await core::execDialog(card, root);
  }
  auto* dialog = new QDialog;
  dialog->setObjectName(QStringLiteral("navigatorDialog"));
  dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  dialog->setFixedSize(spec.size);
  dialog->setStyleSheet(QStringLiteral("QDialog#navigatorDialog { background: white; border-radius: %1px; }").arg(kNavigatorCardRadius));
  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(0, 0, 0, 0);
  core::Navigator* navigator = dialogNavigator(spec, root, dialog);
  layout->addWidget(navigator);
  navigator->pushNamed(spec.initialRoute, std::move(spec.arguments));
  co_return co_await core::execDialog(dialog, root);
}

void dialogPageBack() {
  // While a message shows, the first back hides it and leaves the dialog open; the next one closes
  // the whole dialog, however many pages its own navigator holds.
  if (core::Snack::isShowing()) {
    core::Snack::hide();
    return;
  }
  if (core::Navigator* root = core::Navigator::root()) (void)root->pop();
}

}  // namespace widgets
