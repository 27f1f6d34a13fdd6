// Runs the codec fuzz target over a fixed-seed set of inputs: encodings of sample
// values, random bytes, and mutated encodings. Part of the normal test run.
#include <QCoreApplication>
#include <cstdio>
#include <random>
#include <vector>

#include "engine/codec.h"

// libFuzzer's standard entry point, declared here because this program's own main calls it in
// place of the libFuzzer driver.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using engine::ByteBuffer;
using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

// Encodes each sample as a message, a method call, a success envelope and an error envelope: 14
// samples give 56 seeds. The 300-character string is too long for a one-byte size, so its seeds
// hold the 254 escape.
std::vector<ByteBuffer> Seeds() {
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
  std::vector<ByteBuffer> seeds;
  for (const auto& value : samples) {
    seeds.push_back(messages.EncodeMessage(value));
    // The call owns its arguments, so it gets a copy and value stays usable for the envelopes
    // below.
    seeds.push_back(methods.EncodeMethodCall(engine::MethodCall("play", std::make_unique<EncodableValue>(value))));
    seeds.push_back(methods.EncodeSuccessEnvelope(&value));
    seeds.push_back(methods.EncodeErrorEnvelope("E", "message", &value));
  }
  return seeds;
}

// Takes its own copy, so the shared seeds stay intact, and applies one to four edits in a row.
ByteBuffer Mutate(ByteBuffer bytes, std::mt19937& rng) {
  const int edits = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < edits; ++i) {
    // An earlier edit may have emptied the buffer; position 0 avoids a modulo by zero and still
    // suits the insert and the resize.
    const size_t at = bytes.empty() ? 0 : rng() % bytes.size();
    switch (rng() % 5) {
      case 0:
        if (!bytes.empty()) bytes[at] = static_cast<uint8_t>(rng());
        break;
      case 1:
        bytes.insert(bytes.begin() + static_cast<long>(at), static_cast<uint8_t>(rng()));
        break;
      case 2:
        if (!bytes.empty()) bytes.erase(bytes.begin() + static_cast<long>(at));
        break;
      case 3:
        // Cuts the tail: with 10 bytes and at 7, the first 7 remain.
        bytes.resize(at);
        break;
      default:  // a size byte turned into an escape
        if (!bytes.empty()) bytes[at] = static_cast<uint8_t>(254 + rng() % 2);
        break;
    }
  }
  return bytes;
}

ByteBuffer RandomBytes(std::mt19937& rng) {
  // Between 0 and 95 bytes, so empty input is covered too.
  ByteBuffer bytes(rng() % 96);
  // Half the bytes are small, so that type bytes and sizes are often valid.
  for (auto& b : bytes) b = static_cast<uint8_t>(rng() % 2 ? rng() % 16 : rng());
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  // The engine needs a Qt application object, so it exists before the first input runs.
  QCoreApplication app(argc, argv);
  constexpr int kInputs = 20000;
  // With a constant seed the same inputs come in the same order on every run, so a failure can be
  // repeated.
  std::mt19937 rng(0x5eed);
  const std::vector<ByteBuffer> seeds = Seeds();
  int runs = 0;
  // The unchanged seeds count towards kInputs: after 56 of them, 19944 inputs are generated.
  for (const auto& seed : seeds) {
    LLVMFuzzerTestOneInput(seed.data(), seed.size());
    ++runs;
  }
  while (runs < kInputs) {
    const ByteBuffer input = rng() % 2 ? RandomBytes(rng) : Mutate(seeds[rng() % seeds.size()], rng);
    LLVMFuzzerTestOneInput(input.data(), input.size());
    ++runs;
  }
  // A failed check aborts the process, so this line is reached only when every input passed.
  std::printf("%d inputs decoded without fault\n", runs);
  return 0;
}
