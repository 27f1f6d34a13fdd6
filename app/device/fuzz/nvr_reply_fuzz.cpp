// Fuzz target for the NVR's replies: arbitrary bytes as a heart reply (in the three
// decodings a reply may get) and, when they parse as an object, as device
// information. Nothing throws; a heart that is read is an object whose usable
// "timezone" became a code; an ignored text's excerpt stays short.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "device/nvr/mixed_encoding.h"
#include "device/nvr/nvr_replies.h"
#include "device/reply_text.h"
#include "fuzz_target.h"

namespace {

void checkHeart(const std::string& text) {
  const device::HeartReading reading = device::readHeartReply(text);
  if (reading.heart && !reading.heart->is_object()) std::abort();
  if (reading.zoneCode && (!reading.heart || (*reading.heart)["timezone"] != *reading.zoneCode)) std::abort();
  if (!reading.ignored.empty() && reading.heart) std::abort();
  if (reading.ignored.size() > 40 + 160 * 4 + 3) std::abort();
}

}  // namespace

int nvr_reply_fuzz_input(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  const std::string raw(bytes.begin(), bytes.end());
  checkHeart(raw);
  checkHeart(device::decodeUtf8Lenient(bytes));
  checkHeart(device::decodeMixedEncoding(bytes));
  const std::string text = device::decodeLatin1(bytes);
  if (const auto object = device::parseNvrObject(text)) {
    device::NvrDevInfo info;
    const device::OrderedJson* devinfo = device::nvrMember(*object, "devinfo");
    const device::OrderedJson& source = devinfo ? *devinfo : *object;
    (void)device::readNvrDevInfo(source, info);
    if (!device::nvrMember(source, "support_mic") && !info.isNvrSupportMic) std::abort();
  }
  return 0;
}

std::vector<std::string> nvr_reply_fuzz_seeds() {
  return {
      R"({"heart":{"timezone":-28800,"nettype":1,"signal":80,"wifiname":"n","chninfo":{"0":{"addstate":1}}}})",
      R"({"heart":{"timezone":"-9223372036854775808"}})",
      R"({"heart":{"timezone":18446744073709551615}})",
      R"({"heart":{"timezone":1e400}})",
      R"({"heart":[{"timezone":0}]})",
      "  \r\n",
      "not json at all",
      "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]",
      R"({"devinfo":{"halt_ver":"H","soft_ver":2,"support_mic":"1","mobile_iccid":1,"mobile_signal":1.5,"support_timeset":1}})",
      R"({"support_relay":1,"mobile_vsim":{"a":[1]},"mobile_operator":null,"mobile_imei":"\u00e9"})",
      "{\"heart\":{\"wifiname\":\"\xC3\xA9\xE9\x80\xF0\x9F\x98\x80\"}}",
  };
}

FuzzSmokePlan deviceSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(nvr_reply_fuzz, deviceSmokePlan(nvr_reply_fuzz_seeds()))
