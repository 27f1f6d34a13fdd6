// A sender found by mDNS, read into the place the receiver contacts it: only an
// announcement of this protocol's version and path whose key hashes to its sender id.
#pragma once

#include <optional>

#include "page_share/mdns/mdns_browser.h"
#include "page_share/page_share_lan_records.h"

namespace services {

// None unless TXT "v" is the protocol's version, "sender" is a token, "key" hashes to
// "sender", "path" is the signal path, a host and port are known and the endpoint is
// valid. Values that are not UTF-8 count as missing.
std::optional<page_share::PageShareLanEndpoint> pageShareGuestEndpointFromService(
    const page_share::mdns::MdnsService& service);

}  // namespace services
