// Fuzz target of the label-system data reader: any text read as the JSON object of
// Base64 blocks; every block that decodes is turned into its stored fields.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <QByteArray>

#include "fuzz_target.h"
#include "label_system.pb.h"
#include "model/providers/push/label_blocks.h"

// The first two seeds carry encoded messages, nested ones among them, and a null member that
// decoding skips. In the third, "!!" is not Base64, so decoding stops at startPage and the result
// stays incomplete.
std::vector<std::string> label_blocks_fuzz_seeds() {
  const auto base64 = [](const google::protobuf::Message& message) {
    return QByteArray::fromStdString(message.SerializeAsString()).toBase64().toStdString();
  };
  sysSetting_function settings;
  settings.mutable_power()->set_p7(true);
  settings.mutable_set()->mutable_s6()->set_v2(true);
  homepage page;
  page.set_themebgcolor("#000");
  page.mutable_addcamera()->set_a1(true);
  HomeTop top;
  top.set_image1("https://i/1.jpg");
  return {
      "{\"sysSetting_function\":\"" + base64(settings) + "\"}",
      "{\"homepage\":\"" + base64(page) + "\",\"HomeTop\":\"" + base64(top) + "\",\"explore\":null}",
      R"({"userinfo":"","startPage":"!!"})",
  };
}

int label_blocks_fuzz_input(const uint8_t* data, size_t size) {
  constexpr size_t kMaxInput = 16384;
  if (size == 0 || size > kMaxInput) return 0;
  // The lowest bit of the first byte selects the mode and the bytes after it are the text, so the
  // fuzzer can reach both modes; a one-byte input gives an empty text.
  const bool restricted = data[0] & 1;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const model::push::DecodedLabelBlocks decoded = model::push::decodeLabelBlocks(text, restricted);
  for (const auto& block : decoded.blocks) {
    // Two properties must hold for any text: a restricted decode yields no other block than this
    // one, and blockFields returns a JSON object.
    if (restricted && block.member != "sysSetting_function") std::abort();
    const nlohmann::json fields = model::push::blockFields(*block.message);
    if (!fields.is_object()) std::abort();
  }
  return 0;
}

FuzzSmokePlan pushSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(label_blocks_fuzz, pushSmokePlan(label_blocks_fuzz_seeds()))
