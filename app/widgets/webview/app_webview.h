// A view that shows the web page at an address in the embedded web engine (the battery
// information and agreement dialogs use it). A library of its own: only the pages that
// show a web page link the web engine.
//
// The web engine wants Qt::AA_ShareOpenGLContexts set before the application object
// is made (AppWebview::prepareApplication does that); on a machine without a GPU it
// renders in software. Its helper process runs in the engine's sandbox, which cannot
// start for the root user: QTWEBENGINE_DISABLE_SANDBOX=1 is needed there (tests and CI
// run as root).
#pragma once

#include <QUrl>
#include <QWidget>

#include "widgets/webview/certificate_rule.h"

class QWebEngineView;

namespace widgets {

class AppWebview final : public QWidget {
  Q_OBJECT
 public:
  // `trust`: the one host whose refused certificate may still be accepted, and the
  // authorities its chain must verify against (see certificate_rule.h).
  explicit AppWebview(QString url, QWidget* parent = nullptr, WebviewTrust trust = {});

  // Before the QApplication exists.
  static void prepareApplication();

  const QString& url() const { return url_; }
  QWebEngineView* view() const { return view_; }

 signals:
  // The page at the address loaded (true) or failed (false).
  void loaded(bool ok);

 private:
  QString url_;
  WebviewTrust trust_;
  QWebEngineView* view_;
};

}  // namespace widgets
