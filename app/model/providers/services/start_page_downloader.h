// The stores' start-page picture downloader: fetches the home-top and start-page
// pictures the label system names, in the background, through the main API client.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "stores/store_hooks.h"

namespace model::services {

// A start-page picture larger than this is refused.
inline constexpr int64_t kMaxStartPagePictureBytes = 8 * 1024 * 1024;

// True for an https address with a host, or a plain-http one on a host (and port) of
// `configuredHosts` (the cloud addresses the app is configured with).
bool isFetchableStartPageAddress(const std::string& url, const std::vector<std::string>& configuredHosts);

class StartPageDownloader final : public stores::IStartPageDownloader {
 public:
  QCoro::Task<bool> download(std::string url, std::filesystem::path file) override;
};

// Puts StartPageDownloader into DeviceManager's hooks, keeping the others.
void installStartPageDownloader();

}  // namespace model::services
