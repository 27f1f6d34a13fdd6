#include "tdes_cipher.h"

#include <mbedtls/base64.h>
#include <mbedtls/des.h>

#include <vector>

namespace tdes_cipher {

std::optional<std::string> encryptToBase64(std::string_view source, std::string_view key) {
  if (key.size() != kKeySize) return std::nullopt;
  std::vector<unsigned char> data(source.begin(), source.end());
  const size_t pad = 8 - data.size() % 8;
  data.insert(data.end(), pad, static_cast<unsigned char>(pad));

  mbedtls_des3_context context;
  mbedtls_des3_init(&context);
  mbedtls_des3_set3key_enc(&context, reinterpret_cast<const unsigned char*>(key.data()));
  for (size_t offset = 0; offset < data.size(); offset += 8)
    mbedtls_des3_crypt_ecb(&context, data.data() + offset, data.data() + offset);
  mbedtls_des3_free(&context);

  size_t length = 0;
  mbedtls_base64_encode(nullptr, 0, &length, data.data(), data.size());
  std::string encoded(length, '\0');
  if (mbedtls_base64_encode(reinterpret_cast<unsigned char*>(encoded.data()), encoded.size(), &length, data.data(),
                            data.size()) != 0)
    return std::nullopt;
  encoded.resize(length);
  return encoded;
}

}  // namespace tdes_cipher
