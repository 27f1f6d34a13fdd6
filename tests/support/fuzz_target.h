// The one way a fuzz source names its entry: it defines `int <name>_input(const uint8_t*,
// size_t)` and ends with CORVANE_FUZZ_TARGET(<name>, <plan>), <name> being its libFuzzer
// program's name and <plan> an expression giving its FuzzSmokePlan (fuzz_smoke.h).
// In a libFuzzer program the macro defines LLVMFuzzerTestOneInput over the entry and
// leaves the plan out; in a smoke program (CORVANE_FUZZ_SMOKE, from the smoke main's
// library) it registers the entry and its plan under <name>, so that one smoke program
// holds every fuzz target of its folder and runs the one its first argument names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_smoke.h"

// A fuzz target's check: a fault unless `condition` holds.
inline void fuzzRequire(bool condition) {
  if (!condition) std::abort();
}

#ifdef CORVANE_FUZZ_SMOKE

using FuzzInput = int (*)(const uint8_t* data, size_t size);
using FuzzPlanMaker = FuzzSmokePlan (*)();

// Adds a fuzz target to the smoke program's table (fuzz_smoke_main.cpp); true.
bool registerFuzzTarget(const char* name, FuzzInput input, FuzzPlanMaker plan);

#define CORVANE_FUZZ_TARGET(name, plan)                                                     \
  [[maybe_unused]] const bool name##_registered = registerFuzzTarget(#name, &name##_input, \
                                                                     [] { return plan; });

#else

#define CORVANE_FUZZ_TARGET(name, plan) \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return name##_input(data, size); }

#endif
