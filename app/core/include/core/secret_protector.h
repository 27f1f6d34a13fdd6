// Protects stored secrets (passwords, tokens, keys) for the current user: AES-256-GCM
// under a random 256-bit key kept in a per-user key file that only the owner can read.
// A protected value is the text "enc:v1:" followed by Base64 of nonce | ciphertext | tag.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace core {

struct UnprotectedValue {
  // The plain text; none when a protected value cannot be read (damaged, or protected
  // under another key). Never the stored text of a protected value.
  std::optional<std::string> value;
  // True when the stored text was not protected at all (written by an older version):
  // the value is the text as it stands, and the caller protects it at its next write.
  bool legacy = false;
};

class SecretProtector {
 public:
  static constexpr std::string_view kMarker = "enc:v1:";
  static constexpr size_t kKeySize = 32;

  // Loads the key file, creating it (mode 0600) when missing. A key file that others
  // can read, or that has the wrong size, is replaced by a new key: values protected
  // under the old key then read as none. Returns null with `error` set when the file
  // is not a regular file of this user, or cannot be read or created.
  static std::unique_ptr<SecretProtector> open(const std::filesystem::path& keyFile, std::string* error = nullptr);

  // The key file of the user's app-data folder.
  static std::filesystem::path keyFileIn(const std::filesystem::path& appDataFolder);

  // The process-wide protector: null until configure() succeeded.
  static std::shared_ptr<const SecretProtector> instance();
  // Opens `keyFile` and makes it the process-wide protector. False (and the previous
  // protector kept) when it cannot be opened.
  [[nodiscard]] static bool configure(const std::filesystem::path& keyFile, std::string* error = nullptr);
  // Drops the process-wide protector (tests).
  static void resetInstance();

  ~SecretProtector();
  SecretProtector(const SecretProtector&) = delete;
  SecretProtector& operator=(const SecretProtector&) = delete;

  // The protected form of `plain`; none only when no random nonce could be drawn.
  std::optional<std::string> protect(std::string_view plain) const;
  // Reads a stored text: protected values are decrypted and authenticated; anything
  // without the marker is a legacy plain value and comes back as it is.
  UnprotectedValue unprotect(std::string_view stored) const;

  static bool isProtected(std::string_view stored);

 private:
  explicit SecretProtector(const std::array<uint8_t, kKeySize>& key);
  std::array<uint8_t, kKeySize> key_;
};

}  // namespace core
