// What the codec smoke test feeds the codec fuzz target: encodings of sample values
// as messages, method calls and envelopes, random bytes and mutated encodings.
#include <memory>
#include <string>

#include "engine/codec.h"
#include "fuzz_smoke.h"

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

FuzzSmokePlan codecSmokePlan() {
  const auto& messages = engine::StandardMessageCodec::GetInstance();
  const auto& methods = engine::StandardMethodCodec::GetInstance();
  const EncodableValue samples[] = {
      EncodableValue(),
      true,
      int32_t{-7},
      int64_t{1} << 40,
      0.25,
      "LivePlayOK",
      std::string(300, 'x'),
      std::vector<uint8_t>{1, 2, 3},
      std::vector<int32_t>{1, 2},
      std::vector<int64_t>{3},
      std::vector<double>{1.5, 2.5},
      std::vector<float>{0.5f},
      EncodableList{int64_t{9}, "LivePlayOK", EncodableMap{{"position", int32_t{3}}, {"textureId", int64_t{2}}}},
      EncodableMap{{"a", EncodableList{EncodableMap{{1, 2.0}}}}},
  };
  FuzzSmokePlan plan;
  for (const auto& value : samples) {
    plan.seeds.push_back(messages.EncodeMessage(value));
    plan.seeds.push_back(methods.EncodeMethodCall(engine::MethodCall("play", std::make_unique<EncodableValue>(value))));
    plan.seeds.push_back(methods.EncodeSuccessEnvelope(&value));
    plan.seeds.push_back(methods.EncodeErrorEnvelope("E", "message", &value));
  }
  plan.maxEdits = 4;
  plan.randomOneIn = 2;
  plan.randomSizeBound = 96;
  // Half the bytes are small, so that type bytes and sizes are often valid.
  plan.randomByte = [](std::mt19937& rng) { return static_cast<uint8_t>(rng() % 2 ? rng() % 16 : rng()); };
  // A size byte turned into an escape.
  plan.markEdit = [](FuzzBytes& bytes, std::size_t at, std::mt19937& rng) {
    if (!bytes.empty()) bytes[at] = static_cast<uint8_t>(254 + rng() % 2);
  };
  return plan;
}
