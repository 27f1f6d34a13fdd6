#include "command_line.h"

#include <arpa/inet.h>

#include <charconv>

#include "sim/common/option_pairs.h"

namespace cloudsim {

bool isLoopbackAddress(const std::string& address) {
  in_addr v4{};
  if (inet_pton(AF_INET, address.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  return inet_pton(AF_INET6, address.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

namespace {

sim::OptionSetter portIn(int& port, const std::string& option) {
  return [&port, option](const std::string& value, std::string* failure) {
    const auto [end, code] = std::from_chars(value.data(), value.data() + value.size(), port);
    if (code == std::errc() && end == value.data() + value.size() && port >= 0 && port <= 65535) return true;
    *failure = option + " needs a port number";
    return false;
  };
}

}  // namespace

std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& arguments, std::string* error) {
  CommandLine out;
  const std::map<std::string, sim::OptionSetter> setters{
      {"--fixture", sim::storeIn(out.fixture)},
      {"--cert", sim::storeIn(out.certificate)},
      {"--key", sim::storeIn(out.privateKey)},
      {"--listen",
       [&out](const std::string& value, std::string*) {
         out.listen.push_back(value);
         return true;
       }},
      {"--log", sim::storeIn(out.log)},
      {"--ready-file", sim::storeIn(out.readyFile)},
      {"--probe-port",
       [&out](const std::string& value, std::string* failure) {
         int port = -1;
         const auto [end, code] = std::from_chars(value.data(), value.data() + value.size(), port);
         if (code == std::errc() && end == value.data() + value.size() && port >= 0 && port <= 65535) {
           out.probePort = port;
           return true;
         }
         *failure = "--probe-port needs a port number (0: a free one)";
         return false;
       }},
      {"--http-port",
       [&out](const std::string& value, std::string* failure) {
         int port = -1;
         const auto [end, code] = std::from_chars(value.data(), value.data() + value.size(), port);
         if (code == std::errc() && end == value.data() + value.size() && port >= 0 && port <= 65535) {
           out.httpPort = port;
           return true;
         }
         *failure = "--http-port needs a port number";
         return false;
       }},
      {"--port", portIn(out.port, "--port")},
      {"--mqtt-broker", sim::storeIn(out.mqttBroker)},
      {"--mqtt-ca", sim::storeIn(out.mqttCa)},
      {"--mqtt-user", sim::storeIn(out.mqttUser)},
      {"--mqtt-password-file", sim::storeIn(out.mqttPasswordFile)},
      {"--wake-wifi-port", portIn(out.wakeWifiPort, "--wake-wifi-port")},
      {"--wake-mobile-port", portIn(out.wakeMobilePort, "--wake-mobile-port")},
  };
  if (!sim::parseOptionPairs(arguments, setters, error)) return std::nullopt;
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
