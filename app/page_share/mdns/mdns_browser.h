// The receiver's mDNS search: browses one service type with an embedded, browse-only
// responder and resolves every instance it finds. `found` reports an instance when it
// is resolved and again whenever its host, port, TXT record or addresses change; `lost`
// when its last announcement is gone from every interface.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace page_share::mdns {

class AvahiServerHandle;

struct MdnsService {
  std::string name;
  std::string type;
  std::string domain;
  std::string hostName;
  uint16_t port = 0;
  std::vector<QHostAddress> addresses;
  // Every TXT key with its value bytes (empty for a key without "=").
  std::map<std::string, QByteArray> txt;
};

class MdnsBrowser {
 public:
  struct Handlers {
    std::function<void(const MdnsService&)> found;
    std::function<void(const std::string& name)> lost;
  };

  // Starts browsing; null with `error` set when the responder or the browser cannot start.
  static std::unique_ptr<MdnsBrowser> create(const std::string& serviceType, Handlers handlers, std::string* error);
  ~MdnsBrowser();
  MdnsBrowser(const MdnsBrowser&) = delete;
  MdnsBrowser& operator=(const MdnsBrowser&) = delete;

  // The instances resolved now, by name.
  std::vector<MdnsService> services() const;

 private:
  MdnsBrowser() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace page_share::mdns
