// The binding of the outside 3DES cipher plugin: method "encrypt_3des_func" on
// channel "encry_3des" with {"source", "key"}, answered with the cipher text.
#pragma once

#include <optional>
#include <string>

#include "core/result.h"

namespace engine {
class BinaryMessenger;
}
namespace QCoro {
template <typename T>
class Task;
}

namespace cloud_api {

inline constexpr const char* kEncry3desChannel = "encry_3des";
inline constexpr const char* kEncry3desMethod = "encrypt_3des_func";

class Encry3des {
 public:
  // `messenger` null: the platform messenger at each call.
  Encry3des(engine::BinaryMessenger* messenger, std::string key);

  // None for an empty source (the plugin is not called); the plugin's text otherwise.
  // A missing plugin, its error or an answer that is not a text is an error.
  QCoro::Task<core::Result<std::optional<std::string>>> encrypt(std::string source) const;

 private:
  engine::BinaryMessenger* messenger_;
  std::string key_;
};

}  // namespace cloud_api
