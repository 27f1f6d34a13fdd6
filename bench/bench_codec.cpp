// Encode and decode speed of the standard message codec for the shapes the
// channels carry most: a player event list and a 64-entry settings-style map.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/codec.h"

namespace {

using namespace engine;

// Nests a map in a list and mixes both integer widths with text, so one small message takes the
// codec through several type branches.
EncodableValue PlayerEvent() {
  return EncodableList{int64_t{0x7f3a12c0}, "LivePlayOK",
                       EncodableMap{{"position", int32_t{3}},
                                    {"textureId", int64_t{17}},
                                    {"msg", "stream started, 1920x1080 H.264 at 25 fps"}}};
}

// The index modulo 4 picks the value type, which gives 16 entries each of integer, text, boolean
// and double.
EncodableValue SixtyFourEntryMap() {
  EncodableMap map;
  for (int i = 0; i < 64; ++i) {
    const std::string key = "setting_key_" + std::to_string(i);
    switch (i % 4) {
      case 0:
        map[EncodableValue(key)] = int32_t{i};
        break;
      case 1:
        map[EncodableValue(key)] = "value text " + std::to_string(i);
        break;
      case 2:
        // Alternates between the booleans: 2 and 10 give true, 6 and 14 give false.
        map[EncodableValue(key)] = (i % 8 == 2);
        break;
      default:
        map[EncodableValue(key)] = i * 0.5;
        break;
    }
  }
  return map;
}

// The value arrives ready built, so its construction is not timed. Sizes are summed from the real
// output, which turns the result into bytes per second.
void Encode(benchmark::State& state, const EncodableValue& value) {
  const auto& codec = StandardMessageCodec::GetInstance();
  size_t bytes = 0;
  for (auto _ : state) {
    ByteBuffer encoded = codec.EncodeMessage(value);
    bytes += encoded.size();
    benchmark::DoNotOptimize(encoded.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void Decode(benchmark::State& state, const EncodableValue& value) {
  const auto& codec = StandardMessageCodec::GetInstance();
  // Encoded once outside the loop, so only decoding is timed; every iteration reads the same
  // bytes, and the total is iterations times this size.
  const ByteBuffer encoded = codec.EncodeMessage(value);
  for (auto _ : state) {
    auto decoded = codec.DecodeMessage(encoded);
    benchmark::DoNotOptimize(decoded.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * encoded.size()));
}

void BM_EncodePlayerEvent(benchmark::State& state) { Encode(state, PlayerEvent()); }
void BM_DecodePlayerEvent(benchmark::State& state) { Decode(state, PlayerEvent()); }
void BM_EncodeMap64(benchmark::State& state) { Encode(state, SixtyFourEntryMap()); }
void BM_DecodeMap64(benchmark::State& state) { Decode(state, SixtyFourEntryMap()); }

BENCHMARK(BM_EncodePlayerEvent);
BENCHMARK(BM_DecodePlayerEvent);
BENCHMARK(BM_EncodeMap64);
BENCHMARK(BM_DecodeMap64);

}  // namespace
