// Device passwords in the device-list records: a fixture device may name its password
// in plain text under "passwords" with the form it is answered in, and the list answers
// it enciphered like the real cloud (the device-key cipher of docs/device_session.md,
// shared secret from CORVANE_DEVICE_KEY_SECRET):
//   "passwords": {"securityPwd"|"security"|"password": {"plain": P, "key": K},
//                 "encryptionPwd": {"plain": P, "userid": U, "accountPassword": A},
//                 "element": {"security": {"plain": P, "key": K}}}
// Each lands in the record's "info" map (or, for "element", in the record itself).
#pragma once

#include <nlohmann/json.hpp>

namespace cloudsim {

// The record with the named passwords enciphered into it. Throws std::runtime_error
// when the fixture names passwords and the secret is not set.
nlohmann::json sealDevicePasswords(const nlohmann::json& fixtureDevice, nlohmann::json record);

}  // namespace cloudsim
