// The standard binary message codec and the standard method codec on top of it.
//
// Wire format (little-endian): one type byte, then the payload.
//   0 null, 1 true, 2 false, 3 int32, 4 int64, 6 float64, 7 string,
//   8 uint8 list, 9 int32 list, 10 int64 list, 11 float64 list, 12 list, 13 map,
//   14 float32 list.
// Sizes are 1 byte below 254, else 254 + uint16, or 255 + uint32. Numeric lists and
// float64 values are aligned to their element size from the start of the message.
// A method call is the method name (a string value) followed by the arguments value.
// A success envelope is byte 0 and the result value; an error envelope is byte 1,
// then code (string), message (string or null) and details values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/encodable_value.h"
#include "engine/method_call.h"
#include "engine/method_result.h"

namespace engine {

using ByteBuffer = std::vector<uint8_t>;

class StandardMessageCodec {
 public:
  static const StandardMessageCodec& GetInstance();

  ByteBuffer EncodeMessage(const EncodableValue& value) const;
  // Null on malformed or trailing bytes; never throws and never reads past the end.
  std::unique_ptr<EncodableValue> DecodeMessage(const uint8_t* data, size_t size) const;
  std::unique_ptr<EncodableValue> DecodeMessage(const ByteBuffer& bytes) const {
    return DecodeMessage(bytes.data(), bytes.size());
  }
};

// Error envelope content, when a response carried an error.
struct MethodError {
  std::string code;
  std::string message;
  EncodableValue details;
};

class StandardMethodCodec {
 public:
  static const StandardMethodCodec& GetInstance();

  ByteBuffer EncodeMethodCall(const MethodCall& call) const;
  std::unique_ptr<MethodCall> DecodeMethodCall(const uint8_t* data, size_t size) const;

  ByteBuffer EncodeSuccessEnvelope(const EncodableValue* result = nullptr) const;
  ByteBuffer EncodeErrorEnvelope(const std::string& code, const std::string& message,
                                 const EncodableValue* details = nullptr) const;

  // Reads a response envelope and answers `result` with it: an empty response is
  // NotImplemented; success and error envelopes answer Success and Error. Returns
  // false (and answers Error "decode_error") when the bytes are malformed; the
  // answer carries the outcome, so callers may ignore the return value.
  bool DecodeAndProcessResponseEnvelope(const uint8_t* data, size_t size, MethodResult* result) const;
};

}  // namespace engine
