// The region list for the pickers: the cloud's answer, else the asset of the key's
// language, so that the pickers work offline.
#pragma once

#include <QCoroTask>
#include <functional>
#include <optional>
#include <string>

namespace model {

// The outcome of one region-list request.
struct UserRegionListResponse {
  int statusCode = 0;  // 0 cancelled, -1 no response, else the server's
  std::string body;    // the reply body as text
};

namespace user_region_list_fallback {

inline constexpr const char* kChineseAsset = "packages/app_provider/assets/country_list_cn.json";
inline constexpr const char* kEnglishAsset = "packages/app_provider/assets/country_list_en.json";

using AssetLoader = std::function<std::optional<std::string>(const std::string& path)>;
using ErrorReporter = std::function<void(const std::string& error, const std::string& trace)>;
using Fetcher = std::function<QCoro::Task<UserRegionListResponse>()>;

// The fetched body on 200; otherwise the asset for the key ("zh" in it: Chinese);
// none when no loader was given or the asset is missing (reported).
QCoro::Task<std::optional<std::string>> getUserRegionList(std::string key, AssetLoader loader, ErrorReporter reporter,
                                                          Fetcher fetcher);

}  // namespace user_region_list_fallback
}  // namespace model
