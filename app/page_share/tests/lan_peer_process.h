// The LAN peer script (page_share_lan_peer.py) run in one of the test's namespaces: the
// request goes in as one JSON line, each JSON line it prints is read back in order.
#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonArray>
#include <QProcess>
#include <QTest>
#include <memory>

#include "lan_namespaces.h"

namespace page_share_test {

class LanPeerProcess {
 public:
  LanPeerProcess(const test_support::LanNamespaces& spaces, test_support::LanNamespaces::Side side,
                 const QString& command, const QJsonObject& request) {
    QStringList arguments = spaces.execPrefix(side);
    arguments << CORVANE_PAGE_SHARE_PYTHON << CORVANE_PAGE_SHARE_LAN_PEER << command;
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(arguments.front(), arguments.mid(1));
    process_.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + "\n");
  }
  ~LanPeerProcess() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(3000);
    }
  }

  // The next line it prints, waiting at most `limitMs` while the event loop runs; an
  // object with "error" when none came.
  QJsonObject nextLine(int limitMs) {
    for (int waited = 0; !process_.canReadLine() && waited < limitMs; waited += 20) {
      if (process_.state() == QProcess::NotRunning && !process_.canReadLine()) break;
      QTest::qWait(20);
    }
    if (!process_.canReadLine()) return QJsonObject{{"error", "the peer printed nothing"}};
    return QJsonDocument::fromJson(process_.readLine()).object();
  }
  // Ends its standard input (the announce command withdraws then).
  void closeInput() { process_.closeWriteChannel(); }

 private:
  QProcess process_;
};

// Gives the peer namespace's link the further addresses 10.94.0.FIRST and on (the peer's
// own is 10.94.0.2): several machines of the LAN, as far as the host can tell. The
// addresses as a JSON list for the script's "localAddresses"; empty when `ip` refused.
inline QJsonArray addPeerAddresses(const test_support::LanNamespaces& spaces, int first, int count) {
  QJsonArray added;
  for (int i = 0; i < count; ++i) {
    const QString address = QString("10.94.0.%1").arg(first + i);
    QProcess ip;
    ip.start("ip", {"-n", QString::fromStdString(spaces.name(test_support::LanNamespaces::Side::peer)), "addr", "add",
                    address + "/24", "dev", "lan0"});
    if (!ip.waitForFinished(5000) || ip.exitCode() != 0) return {};
    added.append(address);
  }
  return added;
}

}  // namespace page_share_test
