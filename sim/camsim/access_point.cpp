/*
 * Answers /get_status.cgi over HTTP with JavaScript "var" lines about one fixture device. start()
 * binds the port and then listens on a thread, which the destructor stops and joins; on failure it
 * returns null and sets *error.
 */
#include "access_point.h"

#include <httplib.h>

#include "sim/common/json_lines_log.h"

namespace camsim {
namespace {

std::string line(const std::string& name, const std::string& value) { return "var " + name + "=\"" + value + "\";\r\n"; }

}  // namespace

std::unique_ptr<AccessPoint> AccessPoint::start(const Fixture& fixture, const std::string& listenAddress,
                                                sim::JsonLinesLog& log, std::string* error) {
  // Splits at the last colon, so the host part may contain colons itself.
  const auto colon = listenAddress.rfind(':');
  if (colon == std::string::npos) {
    *error = "--ap-listen needs host:port";
    return nullptr;
  }
  const std::string host = listenAddress.substr(0, colon);
  const int port = std::atoi(listenAddress.c_str() + colon + 1);
  // The first device with an "access_point" entry is served; with none, requests get 404.
  std::shared_ptr<Device> device;
  for (const auto& candidate : fixture.devices)
    if (!device && candidate->config().raw.contains("access_point")) device = candidate;

  std::unique_ptr<AccessPoint> ap(new AccessPoint);
  ap->server_ = std::make_unique<httplib::Server>();
  // The handler shares ownership of the device but only refers to the log, which must outlive the
  // server.
  ap->server_->Get("/get_status.cgi", [device, &log](const httplib::Request& request, httplib::Response& response) {
    int status = 200;
    std::string body;
    if (!device) {
      status = 404;
    } else {
      const auto& entry = device->config().raw.at("access_point");
      // A configured "http_error" is answered before the login is looked at.
      if (entry.is_object() && entry.contains("http_error") && entry.at("http_error").is_number_integer()) {
        status = entry.at("http_error").get<int>();
      } else if (request.get_param_value("loginuse") != "admin" ||
                 request.get_param_value("loginpas") != device->password()) {
        body = "var result=-1;\r\n";
      } else {
        const std::string& vuid = device->config().vuid;
        body = "var result=0;\r\n" + line("deviceid", entry.is_object() ? entry.value("deviceid", "") : "") +
               line("server", entry.is_object() ? entry.value("server", "") : "") +
               line("realdeviceid", vuid.empty() ? device->id() : vuid);
      }
    }
    log.write(nlohmann::ordered_json{{"event", "ap_request"}, {"status", status}});
    response.status = status;
    response.set_content(body, "text/plain");
  });
  // Port 0 takes any free port. Binding before the thread starts lets start() report a failure and
  // know the real port.
  const int bound = port == 0 ? ap->server_->bind_to_any_port(host) : (ap->server_->bind_to_port(host, port) ? port : -1);
  if (bound <= 0) {
    *error = "cannot listen on " + listenAddress;
    return nullptr;
  }
  ap->port_ = static_cast<uint16_t>(bound);
  ap->thread_ = std::thread([server = ap->server_.get()] { server->listen_after_bind(); });
  return ap;
}

AccessPoint::~AccessPoint() {
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace camsim
