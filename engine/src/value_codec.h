// Value-level encoding shared by the message codec and the method codec.
#pragma once

#include "byte_stream.h"
#include "engine/encodable_value.h"

namespace engine::detail {

// Deepest nesting of lists and maps that decoding accepts.
constexpr int kMaxDecodeDepth = 512;

void WriteValue(ByteWriter& writer, const EncodableValue& value);
// False on malformed bytes; `value` is then unspecified.
[[nodiscard]] bool ReadValue(ByteReader& reader, EncodableValue& value, int depth = 0);

}  // namespace engine::detail
