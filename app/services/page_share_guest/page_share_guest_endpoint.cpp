/*
 * Turns one announced service into the endpoint the receiver will contact, or into nothing at the
 * first check that fails. The text fields are decoded and compared first, then the key is hashed
 * against the sender id, and a host is picked only for an announcement that passed both.
 */
#include "services/page_share_guest/page_share_guest_endpoint.h"

#include <QStringDecoder>
#include <string>

#include "page_share/mdns/page_share_mdns_names.h"
#include "page_share/page_share_lan_crypto.h"
#include "services/page_share_guest/page_share_guest_identity.h"

namespace services {

namespace {

namespace mdns = page_share::mdns;

std::optional<std::string> readTxt(const mdns::MdnsService& service, std::string_view key) {
  const auto found = service.txt.find(std::string(key));
  if (found == service.txt.end()) return std::nullopt;
  QStringDecoder decoder(QStringDecoder::Utf8);
  const QString text = decoder.decode(found->second);
  if (decoder.hasError()) return std::nullopt;
  return text.toStdString();
}

}  // namespace

std::optional<page_share::PageShareLanEndpoint> pageShareGuestEndpointFromService(const mdns::MdnsService& service) {
  const auto version = readTxt(service, mdns::kTxtVersion);
  const auto sender = readTxt(service, mdns::kTxtSender);
  const auto key = readTxt(service, mdns::kTxtKey);
  const auto path = readTxt(service, mdns::kTxtPath);
  // An empty optional is unequal to any value, so a missing version or path is refused here
  // without a test of its own.
  if (version != mdns::kProtocolVersion || !sender || !isPageShareGuestToken(*sender) || !key ||
      path != mdns::kServicePath)
    return std::nullopt;
  // A failed fingerprint holds no usable value, so ok() has to be tested before the comparison
  // reads it.
  const auto fingerprint = page_share::fingerprintPublicKey(*key);
  if (!fingerprint.ok() || *fingerprint.value != *sender) return std::nullopt;
  // An empty host name is passed as none, so it does not count as a name to choose.
  const auto host = page_share::selectPageShareLanHost(service.addresses,
                                                       service.hostName.empty() ? std::nullopt
                                                                                : std::optional(service.hostName));
  if (!host || service.port == 0) return std::nullopt;
  page_share::PageShareLanEndpoint endpoint{*sender, *key, *host, service.port};
  if (!endpoint.isValid()) return std::nullopt;
  return endpoint;
}

}  // namespace services
