// The registry of command families. A family is a handler for one command name: a
// CGI name ("get_status.cgi"), "login", or "nvr:<key>" for an NVR JSON command whose
// first member is <key>. A name ending in "*" matches every name with that prefix;
// an exact name wins over a prefix, a longer prefix over a shorter one.
//
// Other code adds families without touching the dispatcher:
//
//   CAMSIM_REGISTER_FAMILIES(registerMyFamilies) {
//     camsim::registerFamily("snapshot.cgi", [](camsim::FamilyContext& ctx, const camsim::Request& r) {
//       return std::vector<camsim::Reply>{camsim::Reply::values(0x6003, {{"result", "0"}})};
//     });
//   }
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "device.h"
#include "request.h"

namespace p2p {
class DeviceSession;
}

namespace camsim {

struct FamilyContext {
  Device& device;                                  // the device addressed (an NVR's channel camera for "ipc_trans")
  const nlohmann::ordered_json& settings;                // the device's settings of this family ({} when none)
  std::shared_ptr<p2p::DeviceSession> session;     // the session the command came on
  std::function<void(const Reply&)> send;          // sends a further reply now (wrapped for NVR channels)
};

// Returns the replies to send, in order (none for a command the device ignores).
using FamilyHandler = std::function<std::vector<Reply>(FamilyContext& context, const Request& request)>;

void registerFamily(const std::string& name, FamilyHandler handler);
// The handler for a name, or null.
const FamilyHandler* findFamily(std::string_view name);

namespace detail {
struct FamilyRegistrar {
  explicit FamilyRegistrar(void (*registerFamilies)()) { registerFamilies(); }
};
}  // namespace detail

}  // namespace camsim

// Defines a function that runs once at program start to register families.
#define CAMSIM_REGISTER_FAMILIES(function)                                                  \
  static void function();                                                                    \
  [[maybe_unused]] static const ::camsim::detail::FamilyRegistrar function##Registrar{&function}; \
  static void function()
