#include "pages/app_device_health/battery_web_dialog.h"

#include <QLabel>
#include <QToolButton>
#include <QUrlQuery>
#include <algorithm>
#include <cmath>

#include "cloud_api/http/tls_config.h"
#include "core/dialogs.h"
#include "core/language_follower.h"
#include "pages/chrome/theme_access.h"
#include "translations/tr.h"
#include "widgets/webview/web_page_card.h"

namespace pages::battery_web {

namespace {

constexpr double kMaxWidth = 920;
constexpr double kMaxHeight = 560;

}  // namespace

QUrl batteryWebAddress(const std::string& host, const std::string& deviceId, bool chineseUi) {
  QUrl url;
  url.setScheme(QStringLiteral("https"));
  url.setAuthority(QString::fromStdString(host));
  url.setPath(QString::fromLatin1(kPath));
  QUrlQuery query;
  // Encoded in full: QUrlQuery leaves "&", "#" and "+" as they are otherwise.
  query.addQueryItem(QStringLiteral("did"), QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(deviceId))));
  if (!chineseUi) query.addQueryItem(QStringLiteral("language"), QStringLiteral("en"));
  url.setQuery(query);
  return url;
}

QSizeF batteryWebDialogSize(QSizeF window) {
  double w = std::min(kMaxWidth, std::max(1.0, window.width() - 40));
  double h = std::min(kMaxHeight, std::max(1.0, window.height() - 96));
  if (h < w * 9 / 16) w = h * 16 / 9;
  else h = w * 9 / 16;
  return {w, h};
}

BatteryWebDialog::BatteryWebDialog(QWidget* host, const QString& deviceName, const QUrl& address)
    : MessageDialog(host, Outside::closes), address_(address) {
  setObjectName(QStringLiteral("batteryWebDialog"));
  const QSizeF size = batteryWebDialogSize(host->size());
  const widgets::WebviewTrust trust{address.host(), cloud_api::http::extraCaCertificates()};
  const auto& theme = currentTheme();
  const widgets::WebPageCard card = widgets::makeWebPageCard(
      QStringLiteral("batteryWeb"), int(std::lround(size.height())), address.toString(QUrl::FullyEncoded), trust,
      {theme.isDark() ? QColor(Qt::white) : QColor(0x21, 0x21, 0x21), colourOf(theme.dividerColor)});
  card.title->setText(deviceName);
  core::followLanguage(card.content, [close = card.close] {
    close->setAccessibleName(shell::trKey("关闭"));
    close->setToolTip(shell::trKey("关闭"));
  });
  connect(card.close, &QToolButton::clicked, this, &QDialog::reject);
  setContent(card.content, colourOf(theme.cardColor), kRadius);
}

int BatteryWebDialog::cardWidth(const QRect& area) const {
  return std::max(1, int(std::lround(batteryWebDialogSize(area.size()).width())));
}

QCoro::Task<void> showBatteryWebDialog(QWidget* context, QString deviceName, QUrl address) {
  QWidget* host = context ? context->window() : nullptr;
  if (!host) co_return;
  auto* dialog = new BatteryWebDialog(host, deviceName, address);
  auto shown = core::execDialog(dialog, widgets::navigatorOf(context));
  (void)co_await std::move(shown);
}

}  // namespace pages::battery_web
