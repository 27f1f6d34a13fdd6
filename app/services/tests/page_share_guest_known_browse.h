// A receiver's browse in tests that knows the sender's announcement from its start, and
// the announcement a LAN host makes of its endpoint.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <QByteArray>

#include "page_share/page_share_lan_records.h"
#include "page_share/mdns/mdns_browser.h"
#include "page_share/mdns/page_share_mdns_names.h"
#include "services/page_share_guest/page_share_guest_discovery.h"

namespace services::guest_test {

// A browse that knows one announcement from its start.
class KnownBrowse final : public PageShareGuestBrowse {
 public:
  explicit KnownBrowse(std::vector<page_share::mdns::MdnsService> services) : services_(std::move(services)) {}
  std::vector<page_share::mdns::MdnsService> services() const override { return services_; }

 private:
  std::vector<page_share::mdns::MdnsService> services_;
};

inline page_share::mdns::MdnsService announcementOf(const page_share::PageShareLanEndpoint& endpoint) {
  page_share::mdns::MdnsService service;
  service.name = "sender";
  service.type = std::string(page_share::mdns::kServiceType);
  service.hostName = endpoint.host;  // loopback addresses are skipped; the host name stays
  service.port = uint16_t(endpoint.port);
  service.txt = {{"v", "1"},
                 {"sender", QByteArray::fromStdString(endpoint.senderInstanceId)},
                 {"key", QByteArray::fromStdString(endpoint.serverPublicKey)},
                 {"path", "/page-share/v1"}};
  return service;
}

}  // namespace services::guest_test
