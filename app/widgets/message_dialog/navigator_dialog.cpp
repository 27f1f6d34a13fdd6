#include "widgets/message_dialog/navigator_dialog.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/dialogs.h"
#include "core/navigator.h"
#include "core/overlay_messages.h"
#include "shell/translations/tr.h"

namespace widgets {

namespace {

constexpr int kRadius = 16;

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

}  // namespace

QCoro::Task<int> openNavigatorDialog(NavigatorDialogSpec spec) {
  core::Navigator* root = core::Navigator::root();
  auto* dialog = new QDialog;
  dialog->setObjectName(QStringLiteral("navigatorDialog"));
  dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  dialog->setFixedSize(spec.size);
  dialog->setStyleSheet(QStringLiteral("QDialog#navigatorDialog { background: white; border-radius: %1px; }").arg(kRadius));
  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* navigator = new core::Navigator(root ? root->table() : core::RouteTable{}, dialog);
  navigator->setObjectName(QStringLiteral("dialogNavigator"));
  navigator->setUnknownRoute({QString(), [navigator] { return lostPage(navigator); }, {}});
  if (spec.navigatorId) navigator->setId(*spec.navigatorId);
  layout->addWidget(navigator);
  navigator->pushNamed(spec.initialRoute, std::move(spec.arguments));
  co_return co_await core::execDialog(dialog, root);
}

void dialogPageBack() {
  if (core::Snack::isShowing()) {
    core::Snack::hide();
    return;
  }
  if (core::Navigator* root = core::Navigator::root()) (void)root->pop();
}

}  // namespace widgets
