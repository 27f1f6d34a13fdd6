#include "widgets/webview/app_webview.h"

#include <QCoreApplication>
#include <QVBoxLayout>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace widgets {

AppWebview::AppWebview(QString url, QWidget* parent, WebviewTrust trust)
    : QWidget(parent), url_(std::move(url)), trust_(std::move(trust)), view_(new QWebEngineView(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  connect(view_, &QWebEngineView::loadFinished, this, &AppWebview::loaded);
  connect(view_->page(), &QWebEnginePage::certificateError, this, [this](QWebEngineCertificateError error) {
    if (error.isOverridable() && acceptsCertificateError(trust_, error.url().host(), error.certificateChain())) {
      error.acceptCertificate();
    } else {
      error.rejectCertificate();
    }
  });
  view_->setUrl(QUrl(url_));
}

void AppWebview::prepareApplication() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

}  // namespace widgets
