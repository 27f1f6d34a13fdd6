// Runs a fuzz target over its seeds, random bytes and mutated seeds with a fixed
// seed: the bounded form of the target that every test run includes.
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
std::vector<std::string> corvaneFuzzSeeds();

namespace {

std::string mutate(std::string bytes, std::mt19937& rng) {
  const int edits = 1 + static_cast<int>(rng() % 6);
  for (int i = 0; i < edits; ++i) {
    const size_t at = bytes.empty() ? 0 : rng() % bytes.size();
    switch (rng() % 5) {
      case 0:
        if (!bytes.empty()) bytes[at] = static_cast<char>(rng());
        break;
      case 1:
        bytes.insert(bytes.begin() + static_cast<long>(at), static_cast<char>(rng()));
        break;
      case 2:
        if (!bytes.empty()) bytes.erase(bytes.begin() + static_cast<long>(at));
        break;
      case 3:
        bytes.resize(at);
        break;
      default:  // a delimiter the parsers look for
        bytes.insert(bytes.begin() + static_cast<long>(at), "=;\"#{}\x80"[rng() % 8]);
        break;
    }
  }
  return bytes;
}

std::string randomBytes(std::mt19937& rng) {
  std::string bytes(rng() % 256, '\0');
  for (auto& b : bytes) b = static_cast<char>(rng() % 2 ? "ab=;\" \r\n"[rng() % 8] : rng());
  return bytes;
}

}  // namespace

int main() {
  constexpr int kInputs = 20000;
  std::mt19937 rng(0x5eed);
  const std::vector<std::string> seeds = corvaneFuzzSeeds();
  int runs = 0;
  auto run = [&](const std::string& input) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    ++runs;
  };
  for (const auto& seed : seeds) run(seed);
  while (runs < kInputs) run(rng() % 3 == 0 ? randomBytes(rng) : mutate(seeds[rng() % seeds.size()], rng));
  std::printf("%d inputs read without fault\n", runs);
  return 0;
}
