#include "admin/firmware_download.h"

#include <httplib.h>

#include <charconv>

namespace camsim {
namespace {

bool isLoopbackHost(const std::string& host) {
  if (host == "localhost") return true;
  if (!host.starts_with("127.")) return false;
  int parts = 0;
  for (size_t start = 0; start <= host.size();) {
    const size_t dot = std::min(host.find('.', start), host.size());
    int value = -1;
    const auto [end, error] = std::from_chars(host.data() + start, host.data() + dot, value);
    if (error != std::errc() || end != host.data() + dot || value < 0 || value > 255) return false;
    ++parts;
    start = dot + 1;
  }
  return parts == 4;
}

}  // namespace

std::optional<FirmwareUrl> loopbackFirmwareUrl(const std::string& server, const std::string& file) {
  constexpr std::string_view kScheme = "http://";
  const std::string address = server + file;
  if (!address.starts_with(kScheme)) return std::nullopt;
  const std::string rest = address.substr(kScheme.size());
  const size_t slash = rest.find('/');
  const std::string authority = rest.substr(0, slash);
  FirmwareUrl url;
  url.path = slash == std::string::npos ? "/" : rest.substr(slash);
  const size_t colon = authority.rfind(':');
  url.host = authority.substr(0, colon);
  if (colon != std::string::npos) {
    const std::string port = authority.substr(colon + 1);
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), url.port);
    if (error != std::errc() || end != port.data() + port.size() || url.port <= 0 || url.port > 65535)
      return std::nullopt;
  }
  if (!isLoopbackHost(url.host)) return std::nullopt;
  return url;
}

std::optional<int64_t> downloadWhole(const FirmwareUrl& url, int64_t limit) {
  httplib::Client client(url.host, url.port);
  client.set_connection_timeout(3, 0);
  client.set_read_timeout(5, 0);
  int64_t received = 0;
  bool tooLarge = false;
  const auto result = client.Get(url.path, [&](const char*, size_t length) {
    received += static_cast<int64_t>(length);
    tooLarge = received > limit;
    return !tooLarge;
  });
  if (!result || tooLarge || result->status != 200) return std::nullopt;
  const std::string declared = result->get_header_value("Content-Length");
  int64_t expected = -1;
  const auto [end, error] = std::from_chars(declared.data(), declared.data() + declared.size(), expected);
  if (declared.empty() || error != std::errc() || end != declared.data() + declared.size() || expected != received)
    return std::nullopt;
  return received;
}

}  // namespace camsim
