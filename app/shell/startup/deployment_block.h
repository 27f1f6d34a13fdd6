// The "deployment" block of the client's configuration file: where this deployment's
// agreement documents, Wideview page and Zelmora partner site live.
//   "articleHost", "documentationHost": a host name or numeric IPv4 address with an
//     optional port ("127.0.0.1:4443"); the agreements are fetched over https from it;
//   "wideviewHost": an https origin without path ("https://wideview.example");
//   "zelmoraPartnerUrl": an http(s) address.
// Fields not named keep their built-in values.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "shell/brand/app_global.h"

namespace shell {

// `base` with the valid fields of `block`; every invalid or unknown field adds one line
// to `problems` (when given).
BrandDeploymentSettings deploymentSettingsFromJson(const nlohmann::json& block, BrandDeploymentSettings base,
                                                   std::vector<std::string>* problems);

}  // namespace shell
