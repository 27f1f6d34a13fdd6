// Numbers and compact JSON text as the cameras take them: doubles as the shortest
// decimal that reads back as the same double, with one decimal place for whole
// numbers (0.0, 1.0, 0.5, 0.097656), never in exponent form; a value that is not a
// finite number fails the whole text instead of being written as null.
#pragma once

#include <string>
#include <utility>

#include "core/json_util.h"
#include "core/result.h"

namespace model {

using core::json::Json;
using core::json::OrderedJson;

// Error code of a model that could not be read or written.
inline constexpr char kModelCodecError[] = "model_codec";

// A failed result with that code.
template <typename T>
core::Result<T> codecFailure(std::string message) {
  return core::Result<T>::failure(kModelCodecError, std::move(message));
}

// The six-place decimal nearest to the exact value of `value`, read back as a double.
// Non-finite values pass through unchanged.
double roundToSixPlaces(double value);

// Shortest round-trip decimal text of a finite double ("1.0", "0.25", "-3.5").
std::string numberText(double value);

// Compact JSON (no spaces or line breaks), keys in the map's order, numbers as above.
core::Result<std::string> writeCompactJson(const OrderedJson& value);

}  // namespace model
