#include "widgets/webview/app_webview.h"

#include <QCoreApplication>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace widgets {

AppWebview::AppWebview(QString url, QWidget* parent) : QWidget(parent), url_(std::move(url)), view_(new QWebEngineView(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  connect(view_, &QWebEngineView::loadFinished, this, &AppWebview::loaded);
  view_->setUrl(QUrl(url_));
}

void AppWebview::prepareApplication() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

}  // namespace widgets
