/*
 * Asks the fetcher for the region list and, on a status other than 200 or a std::exception, loads
 * an asset chosen by key, so "zh_CN" gets the Chinese one.
 */
#include "model/providers/user_region_list_fallback.h"

#include <exception>

namespace model::user_region_list_fallback {

QCoro::Task<std::optional<std::string>> getUserRegionList(std::string key, AssetLoader loader, ErrorReporter reporter,
                                                          Fetcher fetcher) {
  // Covers the call as well as the await: an empty fetcher throws std::bad_function_call, which
  // also ends in the asset.
  try {
    auto fetch = fetcher();
    const UserRegionListResponse response = co_await fetch;
    if (response.statusCode == 200) co_return response.body;
  } catch (const std::exception& error) {
    reporter(error.what(), "");
  }
  const std::string path = key.find("zh") != std::string::npos ? kChineseAsset : kEnglishAsset;
  if (!loader) {
    reporter("no asset loader", "");
    co_return std::nullopt;
  }
  std::optional<std::string> text = loader(path);
  if (!text) reporter("asset missing: " + path, "");
  co_return text;
}

}  // namespace model::user_region_list_fallback
