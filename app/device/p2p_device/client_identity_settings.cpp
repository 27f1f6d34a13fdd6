#include "device/p2p_device/client_identity_settings.h"

#include <fstream>
#include <sstream>

#include "core/json_util.h"

namespace device {
namespace {

constexpr std::size_t kMaxTableFileSize = 1 << 20;

}  // namespace

ClientIdentitySettings& ClientIdentitySettings::current() {
  static ClientIdentitySettings settings;
  return settings;
}

bool loadInitStringTable(const std::filesystem::path& path, ClientIdentitySettings& settings) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error || size > kMaxTableFileSize) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream text;
  text << in.rdbuf();
  const auto json = core::json::parse(text.str());
  if (!json || !json->is_object()) return false;
  std::map<std::string, std::string> table;
  for (const auto& [group, value] : json->items()) {
    if (!value.is_string()) return false;
    table[group] = value.get<std::string>();
  }
  settings.initStrings = std::move(table);
  return true;
}

}  // namespace device
