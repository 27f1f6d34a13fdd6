/*
 * Turns a device's string map into typed facts and publishes them as one shared, read-only object.
 * Update builds a complete replacement, partly from the previous facts, and swaps the pointer
 * under the mutex; Value and Snapshot take a reference under the same mutex and read without it.
 * CloudInterleaveCount works on a bare map and needs no object.
 */
#include "device_player/device_description.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace device_player {

namespace {

// CloudInterleaveCount picks these by index, so the count must stay first and the binocular flag
// second.
constexpr std::array<const char*, 2> kInterleaveKeys{"cloud_interleaved_video_stream_count",
                                                      "cloud_interleaved_binocular"};
constexpr std::array<const char*, 2> kAudioRateKeys{"audio_16k", "support_audio16k"};
constexpr std::array<const char*, 3> kTalkG711Keys{"support_g711a", "support_audio_g711a", "supportG711"};

const std::string* Find(const DescriptionMap& map, const std::string& key) {
  const auto it = map.find(key);
  return it != map.end() ? &it->second : nullptr;
}

// The first key with a non-empty value.
const std::string* FirstNonEmpty(const DescriptionMap& map, const auto& keys) {
  // Earlier keys win even when they say no: "audio_16k" = "0" ends the search although
  // "support_audio16k" is "1".
  for (const char* key : keys) {
    const std::string* value = Find(map, key);
    if (value != nullptr && !value->empty()) return value;
  }
  return nullptr;
}

}  // namespace

bool IsTruthyText(const std::string& text) {
  if (text.empty()) return false;
  std::string lower = text;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower != "0" && lower != "false" && lower != "null";
}

int32_t CloudInterleaveCount(const DescriptionMap& info) {
  const std::string* text = Find(info, kInterleaveKeys[0]);
  int64_t count = 1;
  if (text != nullptr) {
    // Decimal digits after an optional sign; anything else reads as 0.
    size_t i = 0;
    const bool negative = !text->empty() && (*text)[0] == '-';
    if (!text->empty() && ((*text)[0] == '-' || (*text)[0] == '+')) i = 1;
    count = 0;
    for (; i < text->size() && std::isdigit(static_cast<unsigned char>((*text)[i])) != 0; ++i) {
      // The cap inside the loop keeps a long digit string from overflowing: "2500" goes 2, 25,
      // 250, 1000.
      count = std::min<int64_t>(count * 10 + ((*text)[i] - '0'), 1000);
    }
    if (negative) count = -count;
  }
  const std::string* binocular = Find(info, kInterleaveKeys[1]);
  if (count <= 1 && binocular != nullptr && IsTruthyText(*binocular)) return 2;
  return static_cast<int32_t>(std::max<int64_t>(count, 1));
}

DeviceDescription::DeviceDescription() : facts_(std::make_shared<DeviceFacts>()) {}

void DeviceDescription::Update(const DescriptionMap& info) {
  const std::shared_ptr<const DeviceFacts> old = Snapshot();
  auto facts = std::make_shared<DeviceFacts>();
  facts->info = info;

  const std::string* oldId = Find(old->info, "id");
  const std::string* newId = Find(info, "id");
  // A missing id on either side, or an empty old one, counts as the same device.
  const bool sameDevice = newId == nullptr || oldId == nullptr || oldId->empty() || *oldId == *newId;
  if (sameDevice) {
    for (const char* key : kInterleaveKeys) {
      const std::string* kept = Find(old->info, key);
      // A key present in the new map wins even when its value is empty.
      if (Find(info, key) == nullptr && kept != nullptr && !kept->empty()) facts->info[key] = *kept;
    }
  }
  facts->deviceId = newId != nullptr ? *newId : "";
  const std::string* nvr = Find(info, "isNvr");
  facts->isNvr = nvr != nullptr && *nvr == "1";
  const std::string* rate = FirstNonEmpty(info, kAudioRateKeys);
  facts->audioRate = rate != nullptr && IsTruthyText(*rate) ? 16000 : 8000;
  const std::string* g711 = FirstNonEmpty(info, kTalkG711Keys);
  // A recorder ignores the keys; otherwise the first non-empty key decides, and without one the
  // previous answer carries over.
  facts->talkG711 = facts->isNvr ? true : g711 != nullptr ? IsTruthyText(*g711) : old->talkG711;

  std::lock_guard<std::mutex> lock(mutex_);
  facts_ = std::move(facts);
}

std::string DeviceDescription::Value(const std::string& key, const std::string& fallback) const {
  // The local reference keeps the map alive while the found string is copied out.
  const std::shared_ptr<const DeviceFacts> facts = Snapshot();
  const std::string* value = Find(facts->info, key);
  return value != nullptr ? *value : fallback;
}

std::shared_ptr<const DeviceFacts> DeviceDescription::Snapshot() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return facts_;
}

}  // namespace device_player
