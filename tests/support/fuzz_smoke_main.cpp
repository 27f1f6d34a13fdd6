// Runs one fuzz target of the smoke program over its seeds, random bytes and mutated
// seeds with a fixed random seed: the bounded form of the target that every test run
// includes. `<program> <target> [inputs]` runs the target; no argument or --list lists
// the program's targets; an unknown target fails.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "fuzz_target.h"

namespace {

struct FuzzTargetEntry {
  const char* name;
  FuzzInput input;
  FuzzPlanMaker plan;
};

// Built on first use, because targets register while other source files' globals are being
// initialised, in an order the language leaves open; a plain global here might not exist yet.
std::vector<FuzzTargetEntry>& fuzzTargets() {
  static std::vector<FuzzTargetEntry> targets;
  return targets;
}

// Works on its own copy, so the plan's seed stays as it was. `maxEdits` must be at least 1: with
// 6, the remainder is 0 to 5 and the copy gets 1 to 6 edits.
FuzzBytes mutate(FuzzBytes bytes, const FuzzSmokePlan& plan, std::mt19937& rng) {
  const int edits = 1 + static_cast<int>(rng() % static_cast<unsigned>(plan.maxEdits));
  for (int i = 0; i < edits; ++i) {
    // Chosen anew for each edit, since the one before may have changed the size. Empty input gives
    // 0, which insert and resize accept; the overwrite and erase cases check for empty themselves.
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
        bytes.resize(at);
        break;
      default:
        plan.markEdit(bytes, at, rng);
        break;
    }
  }
  return bytes;
}

FuzzBytes randomBytes(const FuzzSmokePlan& plan, std::mt19937& rng) {
  FuzzBytes bytes(rng() % plan.randomSizeBound);
  for (auto& b : bytes) b = plan.randomByte(rng);
  return bytes;
}

int listTargets() {
  std::vector<std::string_view> names;
  for (const FuzzTargetEntry& entry : fuzzTargets()) names.emplace_back(entry.name);
  // Registration order can differ between builds; sorting keeps the listing stable.
  std::sort(names.begin(), names.end());
  for (std::string_view name : names) std::printf("%.*s\n", static_cast<int>(name.size()), name.data());
  return 0;
}

int runTarget(const FuzzTargetEntry& target, const char* inputsArgument) {
  const FuzzSmokePlan plan = target.plan();
  const int inputs = inputsArgument ? std::atoi(inputsArgument) : plan.inputs;
  std::mt19937 rng(0x5eed);
  int runs = 0;
  auto run = [&](const FuzzBytes& input) {
    target.input(input.data(), input.size());
    ++runs;
  };
  // The seeds all run even when `inputs` is smaller: 10 seeds with a count of 5 make 10 runs.
  for (const auto& seed : plan.seeds) run(seed);
  while (runs < inputs) {
    // The empty check comes first and sends a plan without seeds to random bytes, as choosing a
    // seed would then take a remainder by zero.
    const bool random = plan.seeds.empty() || rng() % plan.randomOneIn == 0;
    run(random ? randomBytes(plan, rng) : mutate(plan.seeds[rng() % plan.seeds.size()], plan, rng));
  }
  std::printf("%s: %d inputs read without fault\n", target.name, runs);
  return 0;
}

}  // namespace

// Returns a value so that a namespace-scope constant can have this call as its initialiser, which
// runs it before main looks a name up.
bool registerFuzzTarget(const char* name, FuzzInput input, FuzzPlanMaker plan) {
  fuzzTargets().push_back({name, input, plan});
  return true;
}

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--list") == 0) return listTargets();
  for (const FuzzTargetEntry& target : fuzzTargets()) {
    if (std::strcmp(target.name, argv[1]) == 0) return runTarget(target, argc > 2 ? argv[2] : nullptr);
  }
  std::fprintf(stderr, "no fuzz target named \"%s\" in this program; --list lists them\n", argv[1]);
  return 2;
}
