// When the web view may accept a certificate its engine refused: only for the one host
// the view was opened for, and only when the presented chain verifies against the
// extra authorities the configuration names (a deployment's own CA) and its leaf
// names that host. Everything else stays refused.
#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>

namespace widgets {

struct WebviewTrust {
  QString host;                          // empty: no certificate error is accepted
  QList<QSslCertificate> authorities;    // the extra CA certificates
};

// A peer's chain longer than this is refused unread.
constexpr qsizetype kMaxPresentedChain = 10;

// `chain` is the presented chain, leaf first, for a request to `host`.
bool acceptsCertificateError(const WebviewTrust& trust, const QString& host, const QList<QSslCertificate>& chain);

}  // namespace widgets
