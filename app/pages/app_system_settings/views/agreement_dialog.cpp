#include "pages/app_system_settings/views/agreement_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "cloud_api/http/tls_config.h"
#include "core/dialogs.h"
#include "core/language_follower.h"
#include "logging/kq_log.h"
#include "translations/tr.h"
#include "widgets/webview/app_webview.h"

namespace pages::system_settings {

namespace {

// The card's content keeps the height it was given whatever its width: the web view
// has no height of its own to offer.
class FixedHeightBox final : public QWidget {
 public:
  explicit FixedHeightBox(int height) : height_(height) { setFixedHeight(height); }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int) const override { return height_; }

 private:
  int height_;
};

}  // namespace

AgreementDialog::AgreementDialog(QWidget* host, const char* titleKey, const QString& url)
    : MessageDialog(host, Outside::closes) {
  setObjectName(QStringLiteral("agreementDialog"));
  auto* content = new FixedHeightBox(std::max(0, int(host->height() * kHeightShare)));
  content->setObjectName(QStringLiteral("agreementContent"));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(kSideMargin, 12, kSideMargin, kSideMargin);
  column->setSpacing(8);
  auto* top = new QHBoxLayout;
  auto* title = new QLabel;
  title->setObjectName(QStringLiteral("agreementTitle"));
  title->setTextFormat(Qt::PlainText);
  title->setStyleSheet(QStringLiteral("color: #212121; font-size: 16px; font-weight: bold;"));
  auto* close = new QToolButton;
  close->setObjectName(QStringLiteral("agreementClose"));
  close->setText(QStringLiteral("✕"));
  close->setAutoRaise(true);
  close->setCursor(Qt::PointingHandCursor);
  core::followLanguage(content, [title, close, titleKey] {
    title->setText(shell::trKey(titleKey));
    close->setAccessibleName(shell::trKey("关闭"));
    close->setToolTip(shell::trKey("关闭"));
  });
  connect(close, &QToolButton::clicked, this, &QDialog::reject);
  top->addWidget(title, 1);
  top->addWidget(close);
  column->addLayout(top);
  auto* divider = new QFrame;
  divider->setFixedHeight(1);
  divider->setStyleSheet(QStringLiteral("background: #E0E0E0;"));
  column->addWidget(divider);
  const widgets::WebviewTrust trust{QUrl(url).host(), cloud_api::http::extraCaCertificates()};
  auto* view = new widgets::AppWebview(url, nullptr, trust);
  view->setObjectName(QStringLiteral("agreementView"));
  column->addWidget(view, 1);
  setContent(content, Qt::white, kRadius);
}

int AgreementDialog::cardWidth(const QRect& area) const {
  return std::max(0, std::min(kMaxWidth, area.width() - 2 * kSideMargin));
}

QCoro::Task<void> showAgreementWebDialog(QWidget* context, const char* titleKey, std::optional<std::string> url) {
  if (!url || url->empty()) {
    KQLog::warn(std::string("协议地址为空, 不打开: ") + titleKey);
    co_return;
  }
  // The window the page is in: the settings dialog, a window of its own.
  QWidget* host = context ? context->window() : nullptr;
  if (!host) co_return;
  (void)co_await core::execDialog(new AgreementDialog(host, titleKey, QString::fromStdString(*url)),
                                  widgets::navigatorOf(context));
}

}  // namespace pages::system_settings
