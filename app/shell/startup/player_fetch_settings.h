// The native player fetches cloud recordings itself and trusts the system's CAs plus the
// "ExtraCaFile" of its settings file's "CloudFetch" section (basic.ini in its
// configuration folder). The client's own extra CA (the configuration's "extraCaFile")
// is written there before the main player starts, and removed when the configuration
// no longer names one, so that the player trusts exactly what the client trusts.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace shell {

// {per-user configuration folder}/{company}/{product}/osconfig/basic.ini, where a name
// that is empty or could leave its folder is the player's own default, as the player
// reads it; none without a configuration folder.
std::optional<std::filesystem::path> playerSettingsFile(const std::string& company, const std::string& product);
// Sets "ExtraCaFile" of "[CloudFetch]" to `caFile`, or removes it when `caFile` is
// empty; every other line stays as it was. The file is replaced as a whole.
[[nodiscard]] bool writeCloudFetchExtraCaFile(const std::filesystem::path& settingsFile, const std::string& caFile,
                                              std::string* error = nullptr);

}  // namespace shell
