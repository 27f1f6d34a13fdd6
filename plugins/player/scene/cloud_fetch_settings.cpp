/*
 * Turns one section of the settings file into fetch options and passes them to the media sources;
 * without a file the built-in cap still applies.
 */
#include "scene/cloud_fetch_settings.h"

#include "p2p/app_source.h"

namespace player {

media::HttpsFetchOptions CloudFetchOptionsFrom(config_t* file) {
  media::HttpsFetchOptions options;
  options.bodyCap = kDefaultCloudBodyCap;
  if (file == nullptr) return options;
  // Registered before the read below, so a missing key gives 4 GiB; an unset number would read as
  // 0, which means no cap.
  config_set_default_uint(file, kCloudFetchSection, "BodyCapBytes", kDefaultCloudBodyCap);
  const char* ca = config_get_string(file, kCloudFetchSection, "ExtraCaFile");
  options.extraCaFile = ca != nullptr ? ca : "";
  options.allowPlainHttp = config_get_bool(file, kCloudFetchSection, "AllowPlainHttp");
  options.bodyCap = config_get_uint(file, kCloudFetchSection, "BodyCapBytes");
  return options;
}

void ApplyCloudFetchSettings(config_t* file) { app_source_set_fetch_options(CloudFetchOptionsFrom(file)); }

}  // namespace player
