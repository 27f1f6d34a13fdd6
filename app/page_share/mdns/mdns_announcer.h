// The sender's mDNS announcement: one service instance with its TXT record, published
// by an embedded responder under a host name of its own. `announce` completes once the
// records are established on the link (or with the reason they are not); `withdraw`
// sends the goodbye for everything and frees the responder.
#pragma once

#include <QCoroTask>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "page_share/page_share_error.h"

namespace page_share::mdns {

class AvahiServerHandle;

struct MdnsTxtEntry {
  std::string key;
  std::string value;  // the bytes of the value
};

struct MdnsAnnouncement {
  std::string hostName;      // the responder's own host name, without ".local"
  std::string instanceName;  // the service instance; an alternative is taken on a collision
  std::string serviceType;
  uint16_t port = 0;
  std::vector<MdnsTxtEntry> txt;
};

class MdnsAnnouncer {
 public:
  MdnsAnnouncer();
  // Drops any announcement at once (the goodbye may not reach the link).
  ~MdnsAnnouncer();
  MdnsAnnouncer(const MdnsAnnouncer&) = delete;
  MdnsAnnouncer& operator=(const MdnsAnnouncer&) = delete;

  // Replaces any earlier announcement. Completes when established, or with a state
  // error when the responder cannot start, the records fail, or `limit` passes.
  QCoro::Task<PageShareCheck> announce(MdnsAnnouncement announcement, std::chrono::milliseconds limit);
  // Withdraws the records, gives the goodbye packets a moment to leave, then frees the
  // responder. Nothing happens when nothing is announced.
  QCoro::Task<void> withdraw();

  bool isAnnounced() const;
  // The instance name in use, after any collision.
  std::string instanceName() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace page_share::mdns
