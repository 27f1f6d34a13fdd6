// One embedded avahi-core server over the Qt poll: an mDNS stack of its own on every
// multicast interface, under a host name of its own (a browse-only server publishes no
// address records). It reports its state changes; freeing it withdraws all it published.
#pragma once

#include <avahi-core/core.h>

#include <functional>
#include <memory>
#include <string>

#include "page_share/mdns/avahi_qt_poll.h"

namespace page_share::mdns {

class AvahiServerHandle {
 public:
  using StateHandler = std::function<void(AvahiServerState)>;

  // `hostName` empty: browse only. Null with `error` set when avahi refuses to start.
  static std::unique_ptr<AvahiServerHandle> create(const std::string& hostName, StateHandler onState,
                                                   std::string* error);
  ~AvahiServerHandle();
  AvahiServerHandle(const AvahiServerHandle&) = delete;
  AvahiServerHandle& operator=(const AvahiServerHandle&) = delete;

  AvahiServer* get() const { return server_; }
  AvahiServerState state() const;
  // avahi's text of its last error.
  std::string lastError() const;

 private:
  AvahiServerHandle() = default;
  static void onServerState(AvahiServer* server, AvahiServerState state, void* userdata);

  AvahiQtPoll poll_;
  AvahiServer* server_ = nullptr;
  StateHandler onState_;
};

}  // namespace page_share::mdns
