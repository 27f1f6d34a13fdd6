// AppWebview shows the page at its address: a page served on loopback loads and its
// title reaches the view; a server that hangs up without an answer is a failed load.
#include "widgets/webview/app_webview.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebEngineView>

namespace widgets {
namespace {

// Answers every request with one small HTML page.
class PageServer {
 public:
  PageServer() {
    EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
          if (!socket->readAll().contains("\r\n\r\n")) return;
          const QByteArray body = "<html><head><title>Battery information</title></head><body>ok</body></html>";
          socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
                        QByteArray::number(body.size()) + "\r\n\r\n" + body);
          socket->disconnectFromHost();
        });
      }
    });
  }
  QString url() const { return QStringLiteral("http://127.0.0.1:%1/battery").arg(server_.serverPort()); }

 private:
  QTcpServer server_;
};

TEST(AppWebviewTest, ShowsThePageAtItsAddress) {
  PageServer server;
  AppWebview view(server.url());
  QSignalSpy loaded(&view, &AppWebview::loaded);
  view.resize(400, 300);
  view.show();
  ASSERT_TRUE(loaded.wait(60000));
  EXPECT_TRUE(loaded.front().front().toBool());
  EXPECT_TRUE(QTest::qWaitFor([&] { return view.view()->title() == "Battery information"; }, 10000));
  EXPECT_EQ(view.url(), server.url());
}

TEST(AppWebviewTest, AServerThatHangsUpFailsToLoad) {
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
  QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
    while (QTcpSocket* socket = server.nextPendingConnection()) socket->abort();
  });
  AppWebview view(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()));
  QSignalSpy loaded(&view, &AppWebview::loaded);
  view.show();
  ASSERT_TRUE(loaded.wait(60000));
  EXPECT_FALSE(loaded.front().front().toBool());
}

}  // namespace
}  // namespace widgets
