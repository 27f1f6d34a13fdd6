#include "pages/services/store_update_dialogs.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include "core/coro.h"
#include "core/dialogs.h"
#include "pages/services/desktop_dialogs.h"
#include "services/store/store_update_service.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/message_dialog/dialog_look.h"
#include "widgets/message_dialog/message_dialog.h"

namespace pages {
namespace {

using widgets::DialogStyles;

constexpr int kColumnWidth = 420;
constexpr int kRadius = 12;

class StoreUpdateProgressDialog final : public widgets::AnswerDialog<bool> {
 public:
  StoreUpdateProgressDialog(QWidget* host, services::StoreUpdateService& service)
      : AnswerDialog(host, Outside::stays), service_(service) {
    const DialogStyles styles = widgets::dialogStyles(widgets::currentTheme());
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 22, 24, 22);
    column->setSpacing(12);
    QLabel* title = widgets::styledLabel(shell::trKey("版本更新"), styles.titleLarge, Qt::AlignLeft | Qt::AlignVCenter);
    title->setObjectName(QStringLiteral("dialogTitle"));
    column->addWidget(title);
    message_ = widgets::styledLabel({}, styles.bodyLarge, Qt::AlignLeft | Qt::AlignVCenter);
    message_->setObjectName(QStringLiteral("progressMessage"));
    message_->setFixedWidth(kColumnWidth);
    column->addWidget(message_);
    bar_ = new QProgressBar;
    bar_->setObjectName(QStringLiteral("progressBar"));
    bar_->setFixedSize(kColumnWidth, 6);
    bar_->setTextVisible(false);
    bar_->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 3px; }"
                                       " QProgressBar::chunk { background: %2; border-radius: 3px; }")
                            .arg(styles.divider.name(QColor::HexArgb), styles.primary.name()));
    column->addWidget(bar_);
    percent_ = widgets::styledLabel({}, styles.labelLarge, Qt::AlignRight | Qt::AlignVCenter);
    percent_->setObjectName(QStringLiteral("progressPercent"));
    percent_->setFixedWidth(kColumnWidth);
    column->addWidget(percent_);
    widgets::DialogTextStyle hintStyle{12, false, styles.mediumLabel};
    hint_ = widgets::styledLabel({}, hintStyle, Qt::AlignLeft | Qt::AlignVCenter);
    hint_->setObjectName(QStringLiteral("progressHint"));
    hint_->setFixedWidth(kColumnWidth);
    column->addWidget(hint_);
    setContent(content, styles.dialog, kRadius);

    auto refresh = [this](const auto&) { update(); };
    service_.progressValue().listen(this, refresh);
    service_.progressMessage().listen(this, refresh);
    service_.progressClosing().listen(this, refresh);
    update();
  }

 protected:
  int cardWidth(const QRect& area) const override { return std::max(0, std::min(kColumnWidth + 48, area.width() - 40)); }
  void keyPressEvent(QKeyEvent*) override {}  // no back action

 private:
  void update() {
    message_->setText(service_.progressMessage().value());
    const std::optional<int> percent = services::store_update::progressPercent(service_.progressValue().value());
    if (percent) {
      bar_->setRange(0, 100);
      bar_->setValue(*percent);
      percent_->setText(QString::number(*percent) + QStringLiteral("%"));
    } else {
      bar_->setRange(0, 0);  // indeterminate
    }
    percent_->setVisible(percent.has_value());
    hint_->setText(shell::trKey(service_.progressClosing().value() ? "应用即将关闭并安装更新..."
                                                                   : "已提交更新，请等待应用自动关闭并安装"));
  }

  services::StoreUpdateService& service_;
  QLabel* message_;
  QProgressBar* bar_;
  QLabel* percent_;
  QLabel* hint_;
};

QPointer<StoreUpdateProgressDialog>& openDialog() {
  static QPointer<StoreUpdateProgressDialog> dialog;
  return dialog;
}

}  // namespace

bool openStoreUpdateProgressDialog(services::StoreUpdateService& service, QWidget* context) {
  QWidget* host = widgets::dialogHostOf(context);
  if (!host) return false;
  auto* dialog = new StoreUpdateProgressDialog(host, service);
  openDialog() = dialog;
  QObject::connect(dialog, &QDialog::finished, dialog, [&service] { service.progressDialogClosed(); });
  core::launch(core::execDialog(dialog, widgets::navigatorOf(context)), "store update progress dialog");
  return true;
}

void closeStoreUpdateProgressDialog() {
  if (StoreUpdateProgressDialog* dialog = openDialog()) dialog->reject();
}

QCoro::Task<std::optional<bool>> askInstallStoreUpdate(QString title, QString text, QString cancel, QString confirm,
                                                      QWidget* context) {
  return askTwoButtonQuestion(std::move(title), std::move(text), std::move(cancel), std::move(confirm), context);
}

}  // namespace pages
