// Golden bytes of the standard codec, decoding of malformed input, method calls
// and envelopes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/codec.h"
#include "recording_result.h"

namespace engine {
namespace {

// Pins the wire format of the standard codec byte by byte and checks what decoding refuses. Small
// builders put byte strings together; one table pairs values with their exact encoding and is
// walked in both directions, while others hold malformed input that must give null or, for
// response envelopes, a decode_error answer. Numbers are little-endian, and doubles and typed
// number lists are padded to their element width, counted from the start of the message. Further
// tests cover order, lookup and printing of values.
ByteBuffer Bytes(std::initializer_list<int> values) {
  ByteBuffer out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

// Appends the characters alone. The caller has to put the type byte and the size into `head`.
ByteBuffer Concat(ByteBuffer head, const std::string& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// The bytes must come out of encoding `value` and must decode to an equal value of the same type.
struct Golden {
  const char* name;
  EncodableValue value;
  ByteBuffer bytes;
};

std::vector<Golden> GoldenTable() {
  // The four lengths sit on both sides of the points where the size form changes. Up to 253 the
  // size is one byte; from 254 to 65535 it is the marker 254 and two bytes; above that, the marker
  // 255 and four bytes. 65536 is 0x10000 and so reads 255, 0, 0, 1, 0.
  const std::string s253(253, 'a');
  const std::string s254(254, 'b');
  const std::string s65535(65535, 'c');
  const std::string s65536(65536, 'd');
  // Padding depends on the position. A lone double has its type at offset 0, so seven zeros bring
  // the number to offset 8; inside a one-entry list the type is at offset 2 and five are enough.
  // An int32 list pads after its count, even when empty (9, 0, 0, 0), while a single int32 or
  // int64 is never padded.
  return {
      {"null", EncodableValue(), Bytes({0})},
      {"true", true, Bytes({1})},
      {"false", false, Bytes({2})},
      {"int32", int32_t{1}, Bytes({3, 1, 0, 0, 0})},
      {"int32_negative", int32_t{-2}, Bytes({3, 0xfe, 0xff, 0xff, 0xff})},
      {"int64", int64_t{1}, Bytes({4, 1, 0, 0, 0, 0, 0, 0, 0})},
      {"int64_wide", int64_t{0x0102030405060708}, Bytes({4, 8, 7, 6, 5, 4, 3, 2, 1})},
      {"double_padded", 1.0, Bytes({6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f})},
      {"double_in_list", EncodableList{-2.0}, Bytes({12, 1, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xc0})},
      {"string_empty", "", Bytes({7, 0})},
      {"string", "hello", Bytes({7, 5, 'h', 'e', 'l', 'l', 'o'})},
      {"string_utf8", "\xc3\xbc\xe2\x82\xac", Bytes({7, 5, 0xc3, 0xbc, 0xe2, 0x82, 0xac})},
      {"string_253", s253, Concat(Bytes({7, 253}), s253)},
      {"string_254_escape", s254, Concat(Bytes({7, 254, 254, 0}), s254)},
      {"string_65535", s65535, Concat(Bytes({7, 254, 0xff, 0xff}), s65535)},
      {"string_65536_escape", s65536, Concat(Bytes({7, 255, 0, 0, 1, 0}), s65536)},
      {"uint8_list", std::vector<uint8_t>{1, 2, 255}, Bytes({8, 3, 1, 2, 255})},
      {"int32_list", std::vector<int32_t>{1, -1}, Bytes({9, 2, 0, 0, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff})},
      {"int32_list_empty", std::vector<int32_t>{}, Bytes({9, 0, 0, 0})},
      {"int64_list", std::vector<int64_t>{2}, Bytes({10, 1, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0})},
      {"float64_list", std::vector<double>{1.0},
       Bytes({11, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f})},
      {"float32_list", std::vector<float>{1.0f}, Bytes({14, 1, 0, 0, 0, 0, 0x80, 0x3f})},
      {"list", EncodableList{int32_t{1}, "a"}, Bytes({12, 2, 3, 1, 0, 0, 0, 7, 1, 'a'})},
      {"list_empty", EncodableList{}, Bytes({12, 0})},
      {"map", EncodableMap{{"a", int64_t{1}}}, Bytes({13, 1, 7, 1, 'a', 4, 1, 0, 0, 0, 0, 0, 0, 0})},
      {"map_empty", EncodableMap{}, Bytes({13, 0})},
      {"nested",
       EncodableMap{{"list", EncodableList{true, EncodableValue()}}, {"m", EncodableMap{{int32_t{1}, false}}}},
       Bytes({13, 2, 7, 4, 'l', 'i', 's', 't', 12, 2, 1, 0, 7, 1, 'm', 13, 1, 3, 1, 0, 0, 0, 2})},
      {"int32_list_aligned_inside_list", EncodableList{std::vector<int32_t>{7}},
       Bytes({12, 1, 9, 1, 7, 0, 0, 0})},
  };
}

TEST(StandardMessageCodec, EncodesAndDecodesEveryGolden) {
  const auto& codec = StandardMessageCodec::GetInstance();
  for (const Golden& golden : GoldenTable()) {
    SCOPED_TRACE(golden.name);
    EXPECT_EQ(codec.EncodeMessage(golden.value), golden.bytes);
    auto decoded = codec.DecodeMessage(golden.bytes);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(*decoded, golden.value) << ToDebugString(*decoded);
    // Compares the held type too, so a decoder that widened int32 to int64 would fail here.
    EXPECT_EQ(decoded->index(), golden.value.index());
  }
}

TEST(StandardMessageCodec, KeepsInt32AndInt64Apart) {
  const auto& codec = StandardMessageCodec::GetInstance();
  // The same number in two widths makes two keys. If the codec merged them, one entry would be
  // lost on the way back.
  EncodableMap map{{int32_t{1}, "narrow"}, {int64_t{1}, "wide"}};
  ASSERT_EQ(map.size(), 2u);
  auto decoded = codec.DecodeMessage(codec.EncodeMessage(map));
  ASSERT_NE(decoded, nullptr);
  const auto& back = std::get<EncodableMap>(*decoded);
  EXPECT_EQ(back.at(EncodableValue(int32_t{1})), EncodableValue("narrow"));
  EXPECT_EQ(back.at(EncodableValue(int64_t{1})), EncodableValue("wide"));
}

// Each level is a list (12) with one entry (1), and the innermost entry is null. Depth 2 gives 12,
// 1, 12, 1, 0; depth 0 is a bare null.
ByteBuffer NestedLists(int depth) {
  ByteBuffer out;
  for (int i = 0; i < depth; ++i) {
    out.push_back(12);
    out.push_back(1);
  }
  out.push_back(0);
  return out;
}

TEST(StandardMessageCodec, RejectsMalformedBytes) {
  struct Case {
    const char* name;
    ByteBuffer bytes;
  };
  // The huge counts announce far more entries than bytes follow: map_count_huge claims 65535 pairs
  // and holds one. In double_without_padding, skipping to offset 8 leaves a single byte for the
  // number. The depth of 600 lies above kMaxDecodeDepth, which is 512.
  const Case cases[] = {
      {"empty", {}},
      {"unknown_type", Bytes({15})},
      {"large_int", Bytes({5, 1, '1'})},
      {"trailing_byte", Bytes({0, 0})},
      {"short_int32", Bytes({3, 1, 0, 0})},
      {"short_int64", Bytes({4, 1, 0, 0, 0, 0, 0, 0})},
      {"double_without_padding", Bytes({6, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f})},
      {"string_past_end", Bytes({7, 5, 'a'})},
      {"size_escape_cut", Bytes({7, 254, 1})},
      {"list_count_huge", Bytes({12, 255, 0xff, 0xff, 0xff, 0xff})},
      {"int64_list_count_huge", Bytes({10, 255, 0xff, 0xff, 0xff, 0x7f, 0, 0})},
      {"float64_list_short", Bytes({11, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f})},
      {"map_missing_value", Bytes({13, 1, 0})},
      {"map_count_huge", Bytes({13, 254, 0xff, 0xff, 0, 0})},
      {"too_deep", NestedLists(600)},
  };
  const auto& codec = StandardMessageCodec::GetInstance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(codec.DecodeMessage(c.bytes), nullptr);
  }
  // The counterpart to too_deep: well-formed nesting below the limit still decodes.
  EXPECT_NE(codec.DecodeMessage(NestedLists(100)), nullptr);
  // A null pointer with size 0 is handled as empty input.
  EXPECT_EQ(codec.DecodeMessage(nullptr, 0), nullptr);
}

// A one-entry map whose key is `depth` nested lists (and whose value is null).
ByteBuffer MapKeyedByNestedLists(int depth) {
  // Type 13 is a map and 1 its entry count. Depth 1 gives 13, 1, 12, 1, 0, 0: the key is a list
  // holding null, the value is null.
  ByteBuffer out = {13, 1};
  const ByteBuffer key = NestedLists(depth);
  out.insert(out.end(), key.begin(), key.end());
  out.push_back(0);
  return out;
}

TEST(StandardMessageCodec, BoundsTheNestingOfMapKeys) {
  // Keys are compared whole at every insertion, and each level of nesting doubles what
  // a comparison of crafted keys costs: keys stop at eight levels, values do not.
  const auto& codec = StandardMessageCodec::GetInstance();
  // The limit is inclusive: eight levels pass and nine fail, in step with kMaxKeyDepth.
  EXPECT_NE(codec.DecodeMessage(MapKeyedByNestedLists(8)), nullptr);
  EXPECT_EQ(codec.DecodeMessage(MapKeyedByNestedLists(9)), nullptr);
  // A map with one null key, whose value is then 100 lists deep. Only the general depth limit
  // applies to it.
  ByteBuffer deep_value = {13, 1, 0};
  const ByteBuffer lists = NestedLists(100);
  deep_value.insert(deep_value.end(), lists.begin(), lists.end());
  EXPECT_NE(codec.DecodeMessage(deep_value), nullptr);
  // A map inside a key counts like a list, and so does the key's own map inside a value.
  ByteBuffer map_in_key = {13, 1};
  // Ten maps in all, each but the outermost being the key of the one around it. The null after the
  // loop is the innermost key and the ten nulls after it are the values, so the bytes are complete
  // and only the key depth can cause the refusal.
  for (int i = 0; i < 9; ++i) map_in_key.insert(map_in_key.end(), {13, 1});
  map_in_key.push_back(0);
  for (int i = 0; i < 10; ++i) map_in_key.push_back(0);
  EXPECT_EQ(codec.DecodeMessage(map_in_key), nullptr);
}

// Several byte strings can therefore decode to one value: these bytes and 7, 1, 'x' both give "x",
// and encoding writes the short form.
TEST(StandardMessageCodec, AcceptsLongerSizeFormsThanNeeded) {
  // A sender may use an escape for a small size; the reader follows the escape.
  auto decoded = StandardMessageCodec::GetInstance().DecodeMessage(Bytes({7, 254, 1, 0, 'x'}));
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(*decoded, EncodableValue("x"));
}

TEST(StandardMessageCodec, RepeatedMapKeyKeepsFirstValue) {
  // Two entries with a null key, holding 1 and then 2. The second value must still be read to the
  // end, or its bytes would count as trailing, but it does not replace the first.
  auto decoded = StandardMessageCodec::GetInstance().DecodeMessage(Bytes({13, 2, 0, 3, 1, 0, 0, 0, 0, 3, 2, 0, 0, 0}));
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(*decoded, EncodableValue(EncodableMap{{EncodableValue(), int32_t{1}}}));
}

TEST(EncodableValue, IntegerAccessAndLookup) {
  EXPECT_EQ(EncodableValue(int32_t{-5}).LongValue(), -5);
  EXPECT_EQ(EncodableValue(int64_t{1} << 40).LongValue(), int64_t{1} << 40);
  // Text is not parsed as a number; a value that holds no integer throws.
  EXPECT_THROW(EncodableValue("7").LongValue(), std::bad_variant_access);
  EXPECT_EQ(EncodableValue(int32_t{3}).IntOr(9), 3);
  // A double takes the fallback and is not cut down to 2.
  EXPECT_EQ(EncodableValue(2.5).IntOr(9), 9);
  EXPECT_EQ(EncodableValue().IntOr(-1), -1);

  EncodableMap map{{"position", int32_t{5}}, {int32_t{7}, "number key"}};
  ASSERT_NE(FindKey(map, "position"), nullptr);
  EXPECT_EQ(*FindKey(map, "position"), EncodableValue(int32_t{5}));
  EXPECT_EQ(FindKey(map, "missing"), nullptr);
  // Only string keys are compared, so the int32 key 7 does not match the text "7".
  EXPECT_EQ(FindKey(map, "7"), nullptr);
}

TEST(EncodableValue, OrderIsTotalEvenWithNaNKeys) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EncodableMap map;
  // With plain `<`, NaN is neither below nor above any number, and a map would take it as equal to
  // whatever key it met first. The order needs a fixed place for it, so five insertions leave four
  // keys.
  for (double d : {1.0, nan, -1.0, nan, 0.5}) map[EncodableValue(d)] = true;
  EXPECT_EQ(map.size(), 4u);  // the two NaNs are one key
  EXPECT_TRUE(EncodableValue(true) < EncodableValue(int32_t{0}));  // by type first
  EXPECT_TRUE(EncodableValue("a") < EncodableValue("b"));
  // A value must not be less than itself, or a map could not recognise a key it already holds.
  EXPECT_FALSE(EncodableValue(EncodableList{1}) < EncodableValue(EncodableList{1}));
}

TEST(EncodableValue, DebugStringShowsTypes) {
  EncodableValue value = EncodableList{int32_t{1}, int64_t{2}, "s", EncodableValue(), EncodableMap{{"k", true}},
                                       std::vector<uint8_t>{1, 2}};
  // The L suffix tells int64 from int32, while a byte list prints like an ordinary list.
  EXPECT_EQ(ToDebugString(value), "[1, 2L, \"s\", null, {\"k\": true}, [1, 2]]");
}

TEST(StandardMethodCodec, MethodCallRoundTrip) {
  const auto& codec = StandardMethodCodec::GetInstance();
  // The name takes four bytes, so the argument's type byte is at offset 4 and three zeros bring
  // the number to offset 8. Padding counted from the argument itself would give seven.
  MethodCall call("ab", std::make_unique<EncodableValue>(1.0));
  // The float64 argument is aligned from the start of the whole message.
  const ByteBuffer expected = Bytes({7, 2, 'a', 'b', 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f});
  EXPECT_EQ(codec.EncodeMethodCall(call), expected);
  auto decoded = codec.DecodeMethodCall(expected.data(), expected.size());
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(decoded->method_name(), "ab");
  EXPECT_EQ(*decoded->arguments(), EncodableValue(1.0));

  const ByteBuffer bare = codec.EncodeMethodCall(MethodCall("x", nullptr));
  EXPECT_EQ(bare, Bytes({7, 1, 'x', 0}));
  auto bare_back = codec.DecodeMethodCall(bare.data(), bare.size());
  ASSERT_NE(bare_back, nullptr);
  // A call without arguments is written as a null value and comes back as a pointer to a null
  // value, not as a null pointer.
  EXPECT_TRUE(bare_back->arguments()->IsNull());
}

TEST(StandardMethodCodec, RejectsMalformedMethodCalls) {
  const auto& codec = StandardMethodCodec::GetInstance();
  // The int32 row holds a complete number and a null argument, so the type of the name is its only
  // flaw.
  const ByteBuffer cases[] = {
      {},
      Bytes({7, 1, 'x'}),           // no arguments
      Bytes({3, 1, 0, 0, 0, 0}),    // name is not a string
      Bytes({7, 1, 'x', 0, 0}),     // trailing byte
      Bytes({7, 9, 'x', 0}),        // name past the end
  };
  for (const ByteBuffer& bytes : cases) EXPECT_EQ(codec.DecodeMethodCall(bytes.data(), bytes.size()), nullptr);
}

TEST(StandardMethodCodec, EnvelopeGoldens) {
  const auto& codec = StandardMethodCodec::GetInstance();
  EncodableValue five(int32_t{5});
  EXPECT_EQ(codec.EncodeSuccessEnvelope(&five), Bytes({0, 3, 5, 0, 0, 0}));
  // A missing value is written as null. The lone byte 0 would be refused by the decoder.
  EXPECT_EQ(codec.EncodeSuccessEnvelope(), Bytes({0, 0}));
  EncodableValue half(0.5);
  // The envelope byte counts towards the alignment: the type is at offset 1, so six zeros follow
  // it, not seven.
  EXPECT_EQ(codec.EncodeSuccessEnvelope(&half), Bytes({0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xe0, 0x3f}));
  EncodableValue one(int32_t{1});
  EXPECT_EQ(codec.EncodeErrorEnvelope("c", "m", &one), Bytes({1, 7, 1, 'c', 7, 1, 'm', 3, 1, 0, 0, 0}));
  // An empty message is written as null, not as an empty string, and so are missing details.
  EXPECT_EQ(codec.EncodeErrorEnvelope("bad", ""), Bytes({1, 7, 3, 'b', 'a', 'd', 0, 0}));
}

TEST(StandardMethodCodec, ProcessesResponseEnvelopes) {
  struct Case {
    const char* name;
    ByteBuffer bytes;
    bool well_formed;
    RecordingResult::Kind kind;
    // Holds the debug text of the value for a success and the code for an error; it is not looked
    // at for notImplemented.
    std::string code_or_value;
  };
  // A malformed envelope makes the function return false and still answers the result, so a caller
  // that waits for an answer gets one. No bytes at all is a valid reply and means notImplemented.
  const Case cases[] = {
      {"empty_is_not_implemented", {}, true, RecordingResult::Kind::notImplemented, ""},
      {"success", Bytes({0, 7, 2, 'o', 'k'}), true, RecordingResult::Kind::success, "\"ok\""},
      {"error_with_message", Bytes({1, 7, 1, 'c', 7, 1, 'm', 0}), true, RecordingResult::Kind::error, "c"},
      {"error_null_message", Bytes({1, 7, 1, 'c', 0, 0}), true, RecordingResult::Kind::error, "c"},
      {"unknown_envelope", Bytes({2, 0}), false, RecordingResult::Kind::error, "decode_error"},
      {"success_without_value", Bytes({0}), false, RecordingResult::Kind::error, "decode_error"},
      {"success_trailing", Bytes({0, 0, 0}), false, RecordingResult::Kind::error, "decode_error"},
      {"error_code_not_text", Bytes({1, 3, 1, 0, 0, 0, 0, 0}), false, RecordingResult::Kind::error, "decode_error"},
      {"error_message_not_text", Bytes({1, 7, 1, 'c', 1, 0}), false, RecordingResult::Kind::error, "decode_error"},
      {"error_cut", Bytes({1, 7, 1, 'c'}), false, RecordingResult::Kind::error, "decode_error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingResult result;
    EXPECT_EQ(StandardMethodCodec::GetInstance().DecodeAndProcessResponseEnvelope(c.bytes.data(), c.bytes.size(),
                                                                                  &result),
              c.well_formed);
    EXPECT_EQ(result.kind, c.kind);
    if (c.kind == RecordingResult::Kind::success) {
      EXPECT_EQ(ToDebugString(result.value), c.code_or_value);
    } else if (c.kind == RecordingResult::Kind::error) {
      EXPECT_EQ(result.code, c.code_or_value);
    }
  }
  RecordingResult with_message;
  // Code "c", message "m" and the int32 4 as details. The table above checks only the code, so
  // message and details are checked here.
  const ByteBuffer error = Bytes({1, 7, 1, 'c', 7, 1, 'm', 3, 4, 0, 0, 0});
  StandardMethodCodec::GetInstance().DecodeAndProcessResponseEnvelope(error.data(), error.size(), &with_message);
  EXPECT_EQ(with_message.message, "m");
  EXPECT_EQ(with_message.value, EncodableValue(int32_t{4}));
}

TEST(MethodResult, FirstAnswerWins) {
  RecordingResult result;
  // The first answer settles the result; the two that follow may change neither the kind nor the
  // count.
  result.Error("first");
  result.Success(EncodableValue(1));
  result.NotImplemented();
  EXPECT_EQ(result.kind, RecordingResult::Kind::error);
  EXPECT_EQ(result.answers, 1);
  EXPECT_TRUE(result.answered());
}

}  // namespace
}  // namespace engine
