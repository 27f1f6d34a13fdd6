#include "page_share/mdns/avahi_server.h"

#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-core/log.h>

#include <cstdio>

namespace page_share::mdns {

namespace {

// avahi-core writes its own lines to stderr; only its warnings and errors are kept.
void avahiLog(AvahiLogLevel level, const char* text) {
  if (level <= AVAHI_LOG_WARN) std::fprintf(stderr, "avahi: %s\n", text);
}

}  // namespace

std::unique_ptr<AvahiServerHandle> AvahiServerHandle::create(const std::string& hostName, StateHandler onState,
                                                             std::string* error) {
  avahi_set_log_function(avahiLog);
  std::unique_ptr<AvahiServerHandle> handle(new AvahiServerHandle());
  handle->onState_ = std::move(onState);

  AvahiServerConfig config;
  avahi_server_config_init(&config);
  const bool publishes = !hostName.empty();
  if (publishes) config.host_name = avahi_strdup(hostName.c_str());
  config.publish_hinfo = 0;
  config.publish_workstation = 0;
  config.publish_domain = 0;
  config.publish_addresses = publishes ? 1 : 0;
  config.disable_publishing = publishes ? 0 : 1;
  config.use_ipv6 = 1;
  int code = 0;
  AvahiServer* server = avahi_server_new(handle->poll_.api(), &config, &AvahiServerHandle::onServerState,
                                         handle.get(), &code);
  avahi_server_config_free(&config);
  handle->server_ = server;  // the state callback may have seen it already; a failed start freed it
  if (server == nullptr) {
    *error = std::string("mDNS server did not start: ") + avahi_strerror(code);
    return nullptr;
  }
  return handle;
}

AvahiServerHandle::~AvahiServerHandle() {
  if (server_ != nullptr) avahi_server_free(server_);
}

AvahiServerState AvahiServerHandle::state() const { return avahi_server_get_state(server_); }

std::string AvahiServerHandle::lastError() const { return avahi_strerror(avahi_server_errno(server_)); }

void AvahiServerHandle::onServerState(AvahiServer* server, AvahiServerState state, void* userdata) {
  auto* self = static_cast<AvahiServerHandle*>(userdata);
  // The first call comes from inside avahi_server_new, before it returned the server.
  if (self->server_ == nullptr) self->server_ = server;
  if (state == AVAHI_SERVER_COLLISION) {
    // Another host on the link holds our name: take the next alternative and go on.
    char* next = avahi_alternative_host_name(avahi_server_get_host_name(server));
    avahi_server_set_host_name(server, next);
    avahi_free(next);
    return;
  }
  if (self->onState_) self->onState_(state);
}

}  // namespace page_share::mdns
