// Value-level encoding shared by the message codec and the method codec.
#pragma once

#include "byte_stream.h"
#include "engine/encodable_value.h"

namespace engine::detail {

// Deepest nesting of lists and maps that decoding accepts.
constexpr int kMaxDecodeDepth = 512;
// Deepest nesting of lists and maps inside a map key. A map compares its keys whole at
// every insertion, and comparing nested keys costs twice as much with each level, so a
// few kilobytes of deep keys would take minutes to decode.
constexpr int kMaxKeyDepth = 8;

void WriteValue(ByteWriter& writer, const EncodableValue& value);
// False on malformed bytes; `value` is then unspecified.
[[nodiscard]] bool ReadValue(ByteReader& reader, EncodableValue& value, int depth = 0);

}  // namespace engine::detail
