/*
 * Turns an ordered JSON value into compact text by a recursive walk that appends to one string.
 * Floating-point numbers are formatted here, while keys and the other scalars go through
 * core::json::dump. The first non-finite number records an error that stops the walk, and the
 * partial text is then dropped. Rounding is not part of writing: a caller that wants six places
 * applies roundToSixPlaces first.
 */
#include "model/view_model/model_json_writer.h"

#include <array>
#include <charconv>
#include <cmath>

namespace model {

namespace {

// The largest double has 309 digits before the point; with a sign, the point and six decimals that
// makes 317 characters.
constexpr std::size_t kNumberBufferSize = 400;  // the longest fixed form of a double fits

void appendValue(const OrderedJson& value, std::string& out, std::string& error) {
  // After a failure the enclosing loops still run to their end, but each further value returns
  // here, so the first error is kept.
  if (!error.empty()) return;
  switch (value.type()) {
    case OrderedJson::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, item] : value.items()) {
        if (!first) out += ',';
        first = false;
        out += core::json::dump(OrderedJson(key));
        out += ':';
        appendValue(item, out, error);
      }
      out += '}';
      return;
    }
    case OrderedJson::value_t::array: {
      out += '[';
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (i != 0) out += ',';
        appendValue(value[i], out, error);
      }
      out += ']';
      return;
    }
    case OrderedJson::value_t::number_float: {
      const double number = value.get<double>();
      if (!std::isfinite(number)) {
        error = "a coordinate is not a finite number";
        return;
      }
      out += numberText(number);
      return;
    }
    default:
      out += core::json::dump(value);  // integers, texts, booleans, null
      return;
  }
}

}  // namespace

// Goes through decimal text because to_chars rounds the exact binary value, whereas multiplying by
// a million would add a rounding error of its own. 0.09765625 becomes "0.097656" and is read back
// as the nearest double.
double roundToSixPlaces(double value) {
  if (!std::isfinite(value)) return value;
  std::array<char, kNumberBufferSize> text{};
  const auto written = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, 6);
  double parsed = value;
  std::from_chars(text.data(), written.ptr, parsed);
  return parsed;
}

std::string numberText(double value) {
  std::array<char, kNumberBufferSize> text{};
  const auto written = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  std::string result(text.data(), written.ptr);
  // The fixed form of a whole number has no point, so 1.0 arrives as "1" and leaves as "1.0",
  // which keeps it a floating-point number for a reader. Expects a finite value, which appendValue
  // has checked before calling.
  if (result.find('.') == std::string::npos) result += ".0";
  return result;
}

core::Result<std::string> writeCompactJson(const OrderedJson& value) {
  std::string out;
  std::string error;
  appendValue(value, out, error);
  if (!error.empty()) return core::Result<std::string>::failure(kModelCodecError, error);
  return core::Result<std::string>::success(std::move(out));
}

}  // namespace model
