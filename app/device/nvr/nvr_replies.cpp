#include "device/nvr/nvr_replies.h"

#include <array>
#include <charconv>
#include <limits>

#include "device/nvr/nvr_time_zone.h"

namespace device {
namespace {

constexpr size_t kLogExcerptChars = 160;

std::string_view trimmedReplyText(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\f\v";
  const size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

bool isFlagOne(const OrderedJson* value) {
  if (!value || !value->is_number()) return false;
  if (value->is_number_float()) return value->get<double>() == 1.0;
  if (value->is_number_unsigned()) return value->get<uint64_t>() == 1;
  return value->get<int64_t>() == 1;
}

struct FlagRow {
  std::string_view key;
  bool NvrDevInfo::*field;
  bool whenAbsent;
};

constexpr std::array<FlagRow, 10> kFirstFlags{{
    {"support_ui_base", &NvrDevInfo::isNvrSupportUiBase, false},
    {"support_relay", &NvrDevInfo::isNvrSupportRelay, false},
    {"support_format", &NvrDevInfo::isNvrSupportFormat, false},
    {"support_recmode", &NvrDevInfo::isNvrSupportRecmode, false},
    {"support_aplink", &NvrDevInfo::isNvrSupportApLink, false},
    {"support_wifi", &NvrDevInfo::isNvrSupportWifi, false},
    {"support_mic", &NvrDevInfo::isNvrSupportMic, true},
    {"support_comm", &NvrDevInfo::isNvrSupportComm, false},
    {"support_chnpush", &NvrDevInfo::isNvrSupportChnPush, false},
    {"support_mobile", &NvrDevInfo::isNvrSupportMobile, false},
}};

constexpr std::array<FlagRow, 3> kLaterFlags{{
    {"support_newpb", &NvrDevInfo::isNvrSupportNewPb, false},
    {"support_timeset", &NvrDevInfo::isNvrSupportTimeSet, false},
    {"support_aplink5g", &NvrDevInfo::isNvrSupportApLink5G, false},
}};

void readFlags(const OrderedJson& devinfo, NvrDevInfo& info, const auto& rows) {
  for (const FlagRow& row : rows) {
    const OrderedJson* value = nvrMember(devinfo, row.key);
    info.*row.field = value ? isFlagOne(value) : row.whenAbsent;
  }
}

std::optional<std::string> textOrNone(const OrderedJson& devinfo, std::string_view key) {
  const OrderedJson* value = nvrMember(devinfo, key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

}  // namespace

std::optional<OrderedJson> parseNvrObject(std::string_view text) {
  if (!core::json::depthWithin(text, kNvrReplyMaxDepth)) return std::nullopt;
  auto parsed = core::json::parseOrdered(text);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  return parsed;
}

bool nvrReplyHolds(std::string_view text, std::string_view key) {
  const auto object = parseNvrObject(text);
  return object && object->contains(key);
}

const OrderedJson* nvrMember(const OrderedJson& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return nullptr;
  return &*found;
}

std::optional<std::string> nvrTextOf(const OrderedJson& value) {
  if (value.is_null()) return std::nullopt;
  if (value.is_string()) return value.get<std::string>();
  return core::json::dump(value);
}

std::optional<int64_t> nvrWholeNumber(const OrderedJson& value) {
  if (value.is_number_integer()) {
    if (value.is_number_unsigned() && value.get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max()))
      return std::nullopt;
    return value.get<int64_t>();
  }
  if (!value.is_string()) return std::nullopt;
  const auto& text = value.get_ref<const std::string&>();
  int64_t out = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return out;
}

std::string nvrLogExcerpt(std::string_view text) {
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) == 0x80) continue;  // inside a character
    if (chars == kLogExcerptChars) return std::string(text.substr(0, i)) + "...";
    ++chars;
  }
  return std::string(text);
}

HeartReading readHeartReply(std::string_view text) {
  HeartReading reading;
  const std::string_view body = trimmedReplyText(text);
  if (body.empty()) return reading;
  if (body.front() != '{' && body.front() != '[') {
    reading.ignored = "ignore non-json response:" + nvrLogExcerpt(body);
    return reading;
  }
  std::optional<OrderedJson> parsed;
  if (core::json::depthWithin(body, kNvrReplyMaxDepth)) parsed = core::json::parseOrdered(body);
  if (!parsed) {
    reading.ignored = "decode error:" + nvrLogExcerpt(body);
    return reading;
  }
  if (!parsed->is_object()) {
    reading.ignored = "ignore non-map json:" + nvrLogExcerpt(body);
    return reading;
  }
  const auto heart = parsed->find("heart");
  if (heart == parsed->end() || !heart->is_object()) return reading;
  OrderedJson object = std::move(*heart);
  if (const OrderedJson* zone = nvrMember(object, "timezone")) {
    if (const auto seconds = nvrWholeNumber(*zone)) {
      reading.zoneCode = nvrZoneCodeFromHeartSeconds(*seconds);
      if (reading.zoneCode) object["timezone"] = *reading.zoneCode;
    }
  }
  reading.heart = std::move(object);
  return reading;
}

std::string readNvrDevInfo(const OrderedJson& devinfo, NvrDevInfo& info) {
  std::string mistyped;
  const auto skip = [&mistyped](std::string_view key) {
    if (!mistyped.empty()) mistyped += ",";
    mistyped += key;
  };
  info.hardVersion = textOrNone(devinfo, "halt_ver");
  info.softVersion = textOrNone(devinfo, "soft_ver");
  info.devType = textOrNone(devinfo, "dev_type");
  readFlags(devinfo, info, kFirstFlags);

  const OrderedJson* vsim = nvrMember(devinfo, "mobile_vsim");
  info.vsim = vsim ? nvrTextOf(*vsim).value_or("") : "";
  for (const auto& [key, field] : {std::pair{"mobile_iccid", &NvrDevInfo::iccid}, {"mobile_imei", &NvrDevInfo::imei}}) {
    const OrderedJson* value = nvrMember(devinfo, key);
    if (!value) info.*field = "";
    else if (value->is_string()) info.*field = value->get<std::string>();
    else skip(key);
  }
  const OrderedJson* mobileOperator = nvrMember(devinfo, "mobile_operator");
  info.operator_ = mobileOperator ? nvrTextOf(*mobileOperator).value_or("") : "";
  const OrderedJson* signal = nvrMember(devinfo, "mobile_signal");
  if (!signal) info.signal.reset();
  else if (signal->is_number_integer() && nvrWholeNumber(*signal)) info.signal = signal->get<int64_t>();
  else skip("mobile_signal");
  readFlags(devinfo, info, kLaterFlags);
  return mistyped;
}

}  // namespace device
