// The fixed parts of adding a device: the add page's result (AddDeviceState), the
// self-binding scenes with the cloud's scene codes, how a failing cloud status maps to
// a result, and the display name of the account that already holds a device.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace model {

// In this order (the add page reads the positions).
enum class AddDeviceState {
  qrCodeExpired,
  deviceExists,
  networkError,
  qrCodeUnsupported,
  noSupportID,
  noAction,
  hasUserError,
  loginInfoError,
  success,
};

// Where a self-binding started: a device entered by its add code, or a wired or
// scanned one.
enum class AddDeviceScene { manual, wire };

}  // namespace model

namespace model::add_device {

// The cloud's scene code of a self-binding request.
int sceneCode(AddDeviceScene scene);
// The result of an add whose cloud binding failed with `status`: 401 and 601 the
// session, 403 already on the account, 404 nothing to do, 550 held by another
// account, anything else the network.
AddDeviceState stateOfFailure(int64_t status);
// The holder's name from a user summary: "realname" when it is a non-blank text, else
// "name" when it is a text, else the user id as the add answer gave it.
std::string holderName(const nlohmann::json& summary, const std::string& userIdText);

}  // namespace model::add_device
