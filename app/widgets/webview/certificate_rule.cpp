/*
 * Runs the cheap checks first, then has mbedtls verify the chain, then reads the leaf's names. Qt
 * certificates cross into mbedtls as DER through CertificateList, one list for the peer's chain
 * and one for the authorities. A step can only refuse; acceptance needs them all to pass.
 */
#include "widgets/webview/certificate_rule.h"

#include <QHostAddress>
#include <mbedtls/x509_crt.h>

namespace widgets {

namespace {

class CertificateList {
 public:
  CertificateList() { mbedtls_x509_crt_init(&list_); }
  ~CertificateList() { mbedtls_x509_crt_free(&list_); }
  CertificateList(const CertificateList&) = delete;
  CertificateList& operator=(const CertificateList&) = delete;

  // Appends to the list, so call order is chain order. mbedtls copies the DER, so `der` may go at
  // return; a null certificate gives empty DER and fails.
  bool add(const QSslCertificate& certificate) {
    const QByteArray der = certificate.toDer();
    if (der.isEmpty()) return false;
    return mbedtls_x509_crt_parse_der(&list_, reinterpret_cast<const unsigned char*>(der.constData()),
                                      static_cast<size_t>(der.size())) == 0;
  }
  mbedtls_x509_crt* get() { return &list_; }

 private:
  mbedtls_x509_crt list_;
};

// The leaf's subject alternative names hold the host: an IP entry equal to an address,
// or a DNS entry equal to a name (case aside). The common name is not read.
bool namesHost(const QSslCertificate& leaf, const QString& host) {
  const auto names = leaf.subjectAlternativeNames();
  const QHostAddress address(host);
  // A host that is an address is settled here and is not tried against the DNS entries.
  if (!address.isNull()) {
    for (const QString& entry : names.values(QSsl::IpAddressEntry))
      if (QHostAddress(entry) == address) return true;
    return false;
  }
  // Whole names are compared: an entry "*.lan" does not match "cam.lan".
  for (const QString& entry : names.values(QSsl::DnsEntry))
    if (entry.compare(host, Qt::CaseInsensitive) == 0) return true;
  return false;
}

}  // namespace

bool acceptsCertificateError(const WebviewTrust& trust, const QString& host, const QList<QSslCertificate>& chain) {
  if (trust.host.isEmpty() || trust.authorities.isEmpty() || host.compare(trust.host, Qt::CaseInsensitive) != 0)
    return false;
  if (chain.isEmpty() || chain.size() > kMaxPresentedChain) return false;
  CertificateList presented, trusted;
  for (const QSslCertificate& certificate : chain)
    if (!presented.add(certificate)) return false;
  for (const QSslCertificate& authority : trust.authorities)
    if (!trusted.add(authority)) return false;
  uint32_t flags = 0;
  // The null name argument leaves the host unchecked here, which is why namesHost must still
  // follow.
  if (mbedtls_x509_crt_verify(presented.get(), trusted.get(), nullptr, nullptr, &flags, nullptr, nullptr) != 0 ||
      flags != 0)
    return false;
  return namesHost(chain.front(), host);
}

}  // namespace widgets
