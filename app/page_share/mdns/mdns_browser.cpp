/*
 * Browses for one service type over a browse-only avahi server and keeps the instances found in a
 * map by name. `onBrowse` adds or removes one sighting per interface and protocol; each sighting
 * runs its own resolver, whose answers `onResolve` stores before `refresh` merges the addresses
 * and calls `handlers.found`. `handlers.lost` follows when the last sighting of a resolved
 * instance goes. Handlers run inside avahi's callbacks and may destroy the browser there, so
 * `callbackDepth` tells the destructor when freeing has to wait.
 */
#include "page_share/mdns/mdns_browser.h"

#include <avahi-common/malloc.h>
#include <avahi-common/strlst.h>
#include <avahi-core/lookup.h>
#include <net/if.h>

#include <QTimer>
#include <algorithm>
#include <utility>

#include "page_share/mdns/avahi_server.h"

namespace page_share::mdns {

namespace {

QHostAddress toQHostAddress(const AvahiAddress& address, AvahiIfIndex interface) {
  if (address.proto == AVAHI_PROTO_INET) {
    // avahi holds the address in network byte order. Building the number byte by byte gives the
    // host-order value QHostAddress takes on any machine: 192, 0, 2, 1 become 0xC0000201.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&address.data.ipv4.address);
    return QHostAddress((uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) |
                        uint32_t(bytes[3]));
  }
  QHostAddress result(address.data.ipv6.address);
  // A link-local address can be reached only together with its interface, so the name is added as
  // scope. If the interface has no name any more, the address is kept without one.
  if (result.isLinkLocal()) {
    char name[IF_NAMESIZE] = {};
    if (if_indextoname(static_cast<unsigned>(interface), name) != nullptr) result.setScopeId(QString::fromUtf8(name));
  }
  return result;
}

std::map<std::string, QByteArray> readTxt(AvahiStringList* list) {
  std::map<std::string, QByteArray> entries;
  for (AvahiStringList* item = list; item != nullptr; item = avahi_string_list_get_next(item)) {
    char* key = nullptr;
    // Stays null for an entry without "=", which is stored as a null QByteArray; "key=" gives an
    // empty one that is not null.
    char* value = nullptr;
    size_t size = 0;
    // An entry that cannot be split is skipped and the rest are still read.
    if (avahi_string_list_get_pair(item, &key, &value, &size) < 0) continue;
    // The first of repeated keys counts (RFC 6763 section 6.4).
    entries.emplace(key, value != nullptr ? QByteArray(value, static_cast<qsizetype>(size)) : QByteArray());
    // avahi allocated both strings for this call; the map holds copies by now.
    avahi_free(key);
    avahi_free(value);
  }
  return entries;
}

}  // namespace

// Passed to avahi as a raw pointer, so it must stay at one address; the browser therefore holds it
// by `unique_ptr`.
struct MdnsBrowser::Impl {
  // One announcement of an instance: the interface and protocol it was seen on.
  struct Sighting {
    // The resolver's callback receives only the Sighting; `owner` and `name` lead from there to
    // the instance.
    Impl* owner = nullptr;
    std::string name;
    AvahiSServiceResolver* resolver = nullptr;
    std::vector<QHostAddress> addresses;
    // Erasing a sighting from the map thus also ends its resolver, and no answer can reach the
    // freed object.
    ~Sighting() {
      if (resolver != nullptr) avahi_s_service_resolver_free(resolver);
    }
  };
  struct Instance {
    MdnsService service;
    // Stays set once any sighting has been resolved. Until then the instance is neither reported
    // nor listed.
    bool resolved = false;
    // The same instance seen over IPv4 and IPv6 on one interface makes two entries. The pointers
    // keep each Sighting at a fixed address for its resolver.
    std::map<std::pair<AvahiIfIndex, AvahiProtocol>, std::unique_ptr<Sighting>> sightings;
  };

  std::string type;
  Handlers handlers;
  std::unique_ptr<AvahiServerHandle> server;
  AvahiSServiceBrowser* browser = nullptr;
  std::map<std::string, Instance> instances;
  // Callbacks of the responder running now.
  int callbackDepth = 0;

  // Counts one callback of the responder.
  struct CallbackScope {
    explicit CallbackScope(Impl* impl) : impl(impl) { ++impl->callbackDepth; }
    // Writes to the Impl after the handler has returned, so the Impl must outlive every running
    // callback. The scope also covers early returns, and a count rather than a flag allows for
    // nesting.
    ~CallbackScope() { --impl->callbackDepth; }
    Impl* impl;
  };

  // Resolvers and browser belong to the server and must go first; the `server` member is destroyed
  // only after this body.
  ~Impl() {
    instances.clear();
    if (browser != nullptr) avahi_s_service_browser_free(browser);
  }

  void start() {
    browser = avahi_s_service_browser_new(server->get(), AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, type.c_str(), nullptr,
                                          static_cast<AvahiLookupFlags>(0), &Impl::onBrowse, this);
  }

  static void onBrowse(AvahiSServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol, AvahiBrowserEvent event,
                       const char* name, const char* type, const char* domain, AvahiLookupResultFlags, void* userdata) {
    auto* self = static_cast<Impl*>(userdata);
    const CallbackScope scope(self);
    if (event == AVAHI_BROWSER_NEW) {
      self->add(interface, protocol, name, type, domain);
    } else if (event == AVAHI_BROWSER_REMOVE) {
      self->remove(interface, protocol, name);
    }
  }

  void add(AvahiIfIndex interface, AvahiProtocol protocol, const char* name, const char* serviceType,
           const char* domain) {
    // Creates the instance on its first sighting and finds it again for later ones.
    Instance& instance = instances[name];
    instance.service.name = name;
    instance.service.type = serviceType;
    instance.service.domain = domain;
    auto& sighting = instance.sightings[{interface, protocol}];
    // A repeated report for the same interface and protocol keeps the resolver already running.
    if (sighting) return;
    sighting = std::make_unique<Sighting>();
    sighting->owner = this;
    sighting->name = name;
    // Each sighting resolves the address of its own protocol: with any protocol, an IPv4
    // sighting often answered with the host's IPv6 link-local address, so the instance
    // had no IPv4 address at all.
    sighting->resolver =
        avahi_s_service_resolver_new(server->get(), interface, protocol, name, serviceType, domain, protocol,
                                     static_cast<AvahiLookupFlags>(0), &Impl::onResolve, sighting.get());
  }

  // Takes away one sighting. With IPv4 and IPv6 sightings of a resolved instance, losing the first
  // reports it again with the remaining address, and losing the second reports it lost.
  void remove(AvahiIfIndex interface, AvahiProtocol protocol, const char* name) {
    auto found = instances.find(name);
    if (found == instances.end()) return;
    found->second.sightings.erase({interface, protocol});
    if (!found->second.sightings.empty()) {
      refresh(found->second);
      return;
    }
    const bool wasResolved = found->second.resolved;
    // Copied because the erase destroys the key. Erasing before the handler runs means
    // `services()` no longer lists the instance there.
    const std::string lostName = found->first;
    instances.erase(found);
    // An instance that was never resolved was never reported as found, so its loss is not reported
    // either.
    if (wasResolved && handlers.lost) handlers.lost(lostName);
  }

  static void onResolve(AvahiSServiceResolver*, AvahiIfIndex interface, AvahiProtocol, AvahiResolverEvent event,
                        const char*, const char*, const char*, const char* hostName, const AvahiAddress* address,
                        uint16_t port, AvahiStringList* txt, AvahiLookupResultFlags, void* userdata) {
    auto* sighting = static_cast<Sighting*>(userdata);
    Impl* self = sighting->owner;
    const CallbackScope scope(self);
    auto found = self->instances.find(sighting->name);
    if (found == self->instances.end()) return;
    if (event != AVAHI_RESOLVER_FOUND) return;  // a time-out: the browser reports the removal
    MdnsService& service = found->second.service;
    // Host name, port and TXT are shared by all sightings, so the latest answer wins; addresses
    // are kept per sighting.
    service.hostName = hostName != nullptr ? hostName : "";
    service.port = port;
    service.txt = readTxt(txt);
    // A new answer replaces this sighting's earlier address instead of adding to it.
    sighting->addresses.clear();
    if (address != nullptr) sighting->addresses.push_back(toQHostAddress(*address, interface));
    found->second.resolved = true;
    self->refresh(found->second);
  }

  // Gathers the addresses of every sighting and reports the instance.
  void refresh(Instance& instance) {
    std::vector<QHostAddress> addresses;
    for (const auto& [where, sighting] : instance.sightings) {
      for (const QHostAddress& address : sighting->addresses) {
        // Two sightings can give the same address; it is listed once, at its first place.
        if (std::find(addresses.begin(), addresses.end(), address) == addresses.end()) addresses.push_back(address);
      }
    }
    instance.service.addresses = std::move(addresses);
    // Runs on every answer and on a partial loss, so `found` can come repeatedly for one name and
    // carries its whole current state.
    if (instance.resolved && handlers.found) {
      const MdnsService copy = instance.service;  // the handler may stop the browser
      handlers.found(copy);
    }
  }
};

std::unique_ptr<MdnsBrowser> MdnsBrowser::create(const std::string& serviceType, Handlers handlers,
                                                 std::string* error) {
  std::unique_ptr<MdnsBrowser> browser(new MdnsBrowser());
  browser->impl_ = std::make_unique<Impl>();
  Impl& impl = *browser->impl_;
  impl.type = serviceType;
  impl.handlers = std::move(handlers);
  // The empty name makes the server browse only, and no state handler is needed. `create` has set
  // `error` if it returns null.
  impl.server = AvahiServerHandle::create("", nullptr, error);
  if (!impl.server) return nullptr;
  impl.start();
  if (impl.browser == nullptr) {
    *error = "mDNS browser did not start: " + impl.server->lastError();
    return nullptr;
  }
  return browser;
}

// Outside a callback `impl_` is freed here like any member. Inside one, `release` empties it
// first, so the timer's lambda is the sole owner.
MdnsBrowser::~MdnsBrowser() {
  // Destroyed by a handler, from inside one of the responder's callbacks: freeing the
  // responder there pulls its state away under the running callback (the caller's stack
  // goes back into it). It is freed from the event loop instead, reporting nothing more.
  if (impl_ && impl_->callbackDepth > 0) {
    impl_->handlers = {};
    QTimer::singleShot(0, [impl = impl_.release()] { delete impl; });
  }
}

// Returns copies in name order, leaving out instances that still wait for their first answer.
std::vector<MdnsService> MdnsBrowser::services() const {
  std::vector<MdnsService> result;
  for (const auto& [name, instance] : impl_->instances) {
    if (instance.resolved) result.push_back(instance.service);
  }
  return result;
}

}  // namespace page_share::mdns
