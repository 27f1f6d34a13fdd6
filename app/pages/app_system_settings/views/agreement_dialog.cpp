/*
 * Shows an agreement document in a web card inside a message dialog. showAgreementWebDialog checks
 * the address, finds the window to draw in, works out the height and waits for the dialog; the
 * constructor builds the card and wires its close cross, and cardWidth limits its width.
 */
#include "pages/app_system_settings/views/agreement_dialog.h"

#include <QToolButton>
#include <QUrl>
#include <algorithm>

#include "cloud_api/http/tls_config.h"
#include "core/dialogs.h"
#include "core/language_follower.h"
#include "logging/kq_log.h"
#include "translations/tr.h"
#include "widgets/webview/web_page_card.h"

namespace pages::system_settings {

AgreementDialog::AgreementDialog(QWidget* host, const char* titleKey, const QString& url, int contentHeight)
    : MessageDialog(host, Outside::closes) {
  setObjectName(QStringLiteral("agreementDialog"));
  const widgets::WebviewTrust trust{QUrl(url).host(), cloud_api::http::extraCaCertificates()};
  const widgets::WebPageCard card =
      widgets::makeWebPageCard(QStringLiteral("agreement"), contentHeight, url, trust,
                               {QColor(0x21, 0x21, 0x21), QColor(0xE0, 0xE0, 0xE0)});
  // The callback keeps titleKey as a bare pointer and reads it at each language change, so the key
  // must outlive the dialog, as a string literal does.
  core::followLanguage(card.content, [title = card.title, close = card.close, titleKey] {
    title->setText(shell::trKey(titleKey));
    close->setAccessibleName(shell::trKey("关闭"));
    close->setToolTip(shell::trKey("关闭"));
  });
  connect(card.close, &QToolButton::clicked, this, &QDialog::reject);
  setContent(card.content, Qt::white, kRadius);
}

int AgreementDialog::cardWidth(const QRect& area) const {
  // An area 500 wide gives 460, one 800 wide gives the full 600, and one narrower than both
  // margins gives 0 instead of a negative width.
  return std::max(0, std::min(kMaxWidth, area.width() - 2 * kSideMargin));
}

QCoro::Task<void> showAgreementWebDialog(QWidget* context, const char* titleKey, std::optional<std::string> url) {
  if (!url || url->empty()) {
    KQLog::warn(std::string("协议地址为空, 不打开: ") + titleKey);
    co_return;
  }
  // Drawn in the window the page is in (the settings dialog, a window of its own), its
  // height a share of the main window's, which that dialog stands over.
  QWidget* host = context ? context->window() : nullptr;
  if (!host) co_return;
  const QWidget* main = host->parentWidget() ? host->parentWidget()->window() : host;
  // With a main window 1000 high and the settings dialog 950, the card gets 800; the second bound
  // matters only when the host is lower than that share.
  const int height = std::min(int(main->height() * AgreementDialog::kHeightShare), host->height());
  (void)co_await core::execDialog(new AgreementDialog(host, titleKey, QString::fromStdString(*url), height),
                                  widgets::navigatorOf(context));
}

}  // namespace pages::system_settings
