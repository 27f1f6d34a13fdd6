// How the player's media-file sources fetch cloud addresses, from section
// "CloudFetch" of its settings file (basic.ini in the configuration folder):
// "ExtraCaFile" (a PEM file trusted besides the system's CAs), "AllowPlainHttp"
// (false: https only) and "BodyCapBytes" (the largest body taken; 0: no cap).
#pragma once

#include <util/config-file.h>

#include "p2p/https_fetcher.h"

namespace player {

inline constexpr const char* kCloudFetchSection = "CloudFetch";
inline constexpr uint64_t kDefaultCloudBodyCap = 4ull << 30;  // 4 GiB

media::HttpsFetchOptions CloudFetchOptionsFrom(config_t* file);
// Reads the options and hands them to the sources made from now on.
void ApplyCloudFetchSettings(config_t* file);

}  // namespace player
