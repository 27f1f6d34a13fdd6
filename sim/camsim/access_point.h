// A camera in access-point mode: plain HTTP GET "/get_status.cgi?loginuse=admin&
// loginpas=<password>" on a loopback address, answered for the first fixture device
// with an "access_point" entry:
//   "access_point": {"deviceid": "<own-stack id>", "server": "<P2P address>",
//                    "http_error": 503}   (optional: every request answers this status)
// The answer is name=value text: "deviceid", "server" and "realdeviceid" (the virtual id
// when the device has one, else its id); a wrong password gets "result=-1". Every request
// is logged as {"event":"ap_request","status":N} (never the password).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "fixture.h"

namespace httplib {
class Server;
}
namespace sim {
class JsonLinesLog;
}

namespace camsim {

class AccessPoint {
 public:
  // "host:port" (port 0: a free one). Null with *error when it cannot listen.
  static std::unique_ptr<AccessPoint> start(const Fixture& fixture, const std::string& listenAddress,
                                            sim::JsonLinesLog& log, std::string* error);
  ~AccessPoint();
  uint16_t port() const { return port_; }

 private:
  AccessPoint() = default;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  uint16_t port_ = 0;
};

}  // namespace camsim
