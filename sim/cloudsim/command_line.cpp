#include "command_line.h"

#include <arpa/inet.h>

#include <charconv>

namespace cloudsim {

bool isLoopbackAddress(const std::string& address) {
  in_addr v4{};
  if (inet_pton(AF_INET, address.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  return inet_pton(AF_INET6, address.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& arguments, std::string* error) {
  CommandLine out;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    if (i + 1 >= arguments.size()) {
      *error = "option " + option + " needs a value";
      return std::nullopt;
    }
    const std::string& value = arguments[++i];
    if (option == "--fixture")
      out.fixture = value;
    else if (option == "--cert")
      out.certificate = value;
    else if (option == "--key")
      out.privateKey = value;
    else if (option == "--listen")
      out.listen.push_back(value);
    else if (option == "--log")
      out.log = value;
    else if (option == "--ready-file")
      out.readyFile = value;
    else if (option == "--port") {
      const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), out.port);
      if (failure != std::errc() || end != value.data() + value.size() || out.port < 0 || out.port > 65535) {
        *error = "--port needs a port number";
        return std::nullopt;
      }
    } else {
      *error = "unknown option " + option;
      return std::nullopt;
    }
  }
  if (out.fixture.empty() || out.certificate.empty() || out.privateKey.empty()) {
    *error = "--fixture, --cert and --key are required";
    return std::nullopt;
  }
  if (out.listen.empty()) out.listen.push_back("127.0.0.1");
  for (const auto& address : out.listen) {
    if (!isLoopbackAddress(address)) {
      *error = "cloudsim listens on loopback addresses only, not " + address;
      return std::nullopt;
    }
  }
  return out;
}

}  // namespace cloudsim
