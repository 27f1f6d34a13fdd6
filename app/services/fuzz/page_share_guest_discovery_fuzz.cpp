// Fuzz target of what the receiver reads from senders it discovers: any bytes as a
// public-list answer and as a helloAck, and split at line breaks into the TXT values
// "v", "sender", "key", "path" and a host name of an announcement. Nothing may crash;
// an endpoint is read only from an announcement whose key hashes to its sender, and
// a list holds at most 256 shares, all of the asked sender.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "page_share/mdns/mdns_browser.h"
#include "page_share/page_share_lan_crypto.h"
#include "services/page_share_guest/page_share_guest_endpoint.h"
#include "services/page_share_guest/page_share_guest_hello_ack.h"
#include "services/page_share_guest/page_share_guest_public_list.h"

namespace {

// A real sender's key and its id, so inputs can reach the fingerprint check.
constexpr const char* kKey = "BCvX9mKqTnmCzh6OCrxKpVVgPbsuoMyg4v6fT0mzwE4s0ngWfY8hS8TYzDJpUNEoZw4nxAVw7R1KcLQhpJlsRVM";

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == '\n' && parts.size() < 5)
      parts.emplace_back();
    else
      parts.back().push_back(c);
  }
  parts.resize(5);
  return parts;
}

}  // namespace

int page_share_guest_discovery_fuzz_input(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  static const std::string senderId = page_share::fingerprintPublicKey(kKey).value.value_or("");
  const page_share::PageShareLanEndpoint endpoint{senderId, kKey, "192.168.7.20", 41000};

  if (const auto answer = page_share::parsePageShareJson(text)) {
    const auto shares = services::readPageShareGuestPublicList(*answer, "request00001", endpoint);
    fuzzRequire(shares.size() <= services::kPageShareGuestMaxPublicShares);
    for (const auto& share : shares) fuzzRequire(share.senderInstanceId == senderId);
  }
  const auto ack = services::readPageShareGuestHelloAck(text, "hello0000001", senderId);
  fuzzRequire(ack.ok() == ack.errorMessage.empty());

  const auto values = lines(text);
  page_share::mdns::MdnsService service;
  service.name = "Torvik-fuzz";
  service.port = static_cast<uint16_t>(size);
  service.hostName = values[4];
  service.txt = {{"v", QByteArray::fromStdString(values[0])},
                 {"sender", QByteArray::fromStdString(values[1])},
                 {"key", QByteArray::fromStdString(values[2])},
                 {"path", QByteArray::fromStdString(values[3])}};
  if (const auto found = services::pageShareGuestEndpointFromService(service)) {
    fuzzRequire(found->isValid());
    fuzzRequire(page_share::fingerprintPublicKey(found->serverPublicKey).value == found->senderInstanceId);
  }
  return 0;
}

std::vector<std::string> page_share_guest_discovery_fuzz_seeds() {
  const std::string share =
      R"({"senderId":"SENDER","sessionId":"session-0123456789abcdef","title":" Hall ","requiresPassword":false,)"
      R"("permissions":{"listenDeviceAudio":true},"layoutType":4,"page":0,"receiverAvailable":true,"createdAt":1766246400000})";
  const std::string sender = page_share::fingerprintPublicKey(kKey).value.value_or("");
  auto withSender = [&](std::string text) {
    for (auto at = text.find("SENDER"); at != std::string::npos; at = text.find("SENDER")) text.replace(at, 6, sender);
    return text;
  };
  return {
      withSender(R"({"v":1,"type":"listResult","id":"request00001","senderId":"SENDER","shares":[)" + share + "," + share +
                 R"(,7,null]})"),
      withSender(R"({"v":1,"type":"helloAck","id":"hello0000001","senderId":"SENDER","serverNonce":"AAAAAAAAAAAAAAAAAAAAAA"})"),
      withSender("1\nSENDER\n" + std::string(kKey) + "\n/page-share/v1\ndesk.local"),
      "2\nsender-0123456789abcdef\nkey\n/page-share/v1\n",
      R"([[[[[{"shares":[[]]}]]]]])",
  };
}

FuzzSmokePlan guestDiscoverySmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(page_share_guest_discovery_fuzz, guestDiscoverySmokePlan(page_share_guest_discovery_fuzz_seeds()))
