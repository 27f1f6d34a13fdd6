/*
 * Turns messages, method calls and response envelopes into bytes and back, on top of WriteValue
 * and ReadValue. A method call is two values in a row, the name and the arguments. A response
 * starts with a kind byte followed by one value for success or three for an error, while an empty
 * response means "not implemented". Decoders accept a buffer only if it is used up exactly. The
 * codecs hold no state of their own here, so one shared instance of each serves all callers.
 */
#include "engine/codec.h"
#include "value_codec.h"

namespace engine {
namespace {

// A success with a null result is the two bytes 0, 0: this kind, then the null value's type byte.
constexpr uint8_t kEnvelopeSuccess = 0;
constexpr uint8_t kEnvelopeError = 1;

const char kDecodeError[] = "decode_error";

}  // namespace

const StandardMessageCodec& StandardMessageCodec::GetInstance() {
  static const StandardMessageCodec instance;
  return instance;
}

ByteBuffer StandardMessageCodec::EncodeMessage(const EncodableValue& value) const {
  ByteBuffer out;
  detail::ByteWriter writer(out);
  detail::WriteValue(writer, value);
  return out;
}

std::unique_ptr<EncodableValue> StandardMessageCodec::DecodeMessage(const uint8_t* data, size_t size) const {
  detail::ByteReader reader(data, size);
  auto value = std::make_unique<EncodableValue>();
  // Bytes left over after the value make the whole message invalid, not just its tail.
  if (!detail::ReadValue(reader, *value) || !reader.AtEnd()) return nullptr;
  return value;
}

const StandardMethodCodec& StandardMethodCodec::GetInstance() {
  static const StandardMethodCodec instance;
  return instance;
}

ByteBuffer StandardMethodCodec::EncodeMethodCall(const MethodCall& call) const {
  ByteBuffer out;
  detail::ByteWriter writer(out);
  detail::WriteValue(writer, EncodableValue(call.method_name()));
  detail::WriteValue(writer, *call.arguments());
  return out;
}

std::unique_ptr<MethodCall> StandardMethodCodec::DecodeMethodCall(const uint8_t* data, size_t size) const {
  detail::ByteReader reader(data, size);
  EncodableValue name;
  auto arguments = std::make_unique<EncodableValue>();
  // The name must be a string; another value type fails even if it decodes well.
  if (!detail::ReadValue(reader, name) || !name.Is<std::string>()) return nullptr;
  if (!detail::ReadValue(reader, *arguments) || !reader.AtEnd()) return nullptr;
  return std::make_unique<MethodCall>(std::get<std::string>(std::move(name)), std::move(arguments));
}

ByteBuffer StandardMethodCodec::EncodeSuccessEnvelope(const EncodableValue* result) const {
  ByteBuffer out;
  detail::ByteWriter writer(out);
  writer.PutByte(kEnvelopeSuccess);
  detail::WriteValue(writer, result ? *result : EncodableValue());
  return out;
}

ByteBuffer StandardMethodCodec::EncodeErrorEnvelope(const std::string& code, const std::string& message,
                                                    const EncodableValue* details) const {
  ByteBuffer out;
  detail::ByteWriter writer(out);
  writer.PutByte(kEnvelopeError);
  detail::WriteValue(writer, EncodableValue(code));
  // An empty message travels as null, and the response decoder turns null back into an empty
  // string.
  detail::WriteValue(writer, message.empty() ? EncodableValue() : EncodableValue(message));
  detail::WriteValue(writer, details ? *details : EncodableValue());
  return out;
}

bool StandardMethodCodec::DecodeAndProcessResponseEnvelope(const uint8_t* data, size_t size,
                                                           MethodResult* result) const {
  // Malformed input still answers the result, so the caller is not left waiting; the false return
  // reports it as well. With a null result the envelope is still checked in full.
  auto answer_malformed = [result] {
    if (result) result->Error(kDecodeError, "Malformed response envelope");
    return false;
  };
  // Counts as a well-formed response, hence true.
  if (size == 0) {
    if (result) result->NotImplemented();
    return true;
  }
  detail::ByteReader reader(data, size);
  uint8_t kind = 0;
  // Cannot run short, since size is at least 1 here.
  reader.GetByte(kind);
  if (kind == kEnvelopeSuccess) {
    EncodableValue value;
    if (!detail::ReadValue(reader, value) || !reader.AtEnd()) return answer_malformed();
    if (result) result->Success(value);
    return true;
  }
  if (kind == kEnvelopeError) {
    EncodableValue code;
    EncodableValue message;
    EncodableValue details;
    // All three values are read and checked before the result is touched, so a broken envelope
    // yields a single decode error.
    if (!detail::ReadValue(reader, code) || !detail::ReadValue(reader, message) ||
        !detail::ReadValue(reader, details) || !reader.AtEnd()) {
      return answer_malformed();
    }
    if (!code.Is<std::string>() || !(message.IsNull() || message.Is<std::string>())) return answer_malformed();
    const auto* text = message.GetIf<std::string>();
    if (result) result->Error(std::get<std::string>(code), text ? *text : std::string(), details);
    return true;
  }
  // Any kind byte other than 0 and 1 ends here.
  return answer_malformed();
}

}  // namespace engine
