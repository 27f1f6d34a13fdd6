#include <gtest/gtest.h>
#include <QByteArray>
#include <set>
#include <string>

#include "logging/log_coder.h"

namespace {

constexpr std::string_view kStandardAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Standard Base64 of the bytes with our table substituted character for character.
std::string referenceEncode(const std::string& bytes) {
  std::string text = QByteArray::fromStdString(bytes).toBase64().toStdString();
  for (char& c : text)
    if (c != '=') c = kLogCoderAlphabet[kStandardAlphabet.find(c)];
  return text;
}

}  // namespace

TEST(LogCoder, AlphabetIsAPermutationOutOfStandardOrder) {
  const std::set<char> distinct(kLogCoderAlphabet.begin(), kLogCoderAlphabet.end());
  EXPECT_EQ(distinct.size(), 64u);
  EXPECT_EQ(distinct.count('='), 0u);
  EXPECT_NE(kLogCoderAlphabet, kStandardAlphabet);
}

TEST(LogCoder, PaddingFollowsTheLastGroup) {
  struct Case {
    std::string input;
    size_t length;
    std::string_view tail;
  };
  const Case cases[] = {
      {"", 0, ""},       {"a", 4, "=="},    {"ab", 4, "="},    {"abc", 4, ""},
      {"abcd", 8, "=="}, {"abcde", 8, "="}, {"abcdef", 8, ""},
  };
  for (const auto& c : cases) {
    const std::string encoded = logEncode(c.input);
    EXPECT_EQ(encoded.size(), c.length) << c.input;
    const auto padding = encoded.find('=');
    EXPECT_EQ(padding == std::string::npos ? "" : encoded.substr(padding), c.tail) << c.input;
  }
}

TEST(LogCoder, MatchesStandardBase64WithOurTableAndRoundTrips) {
  std::string allBytes;
  for (int b = 0; b < 256; ++b) allBytes += static_cast<char>(b);
  const std::string inputs[] = {"",          "\x00",   "\xff\xff",         "hello world",
                                "日志 line", allBytes, allBytes.substr(1), allBytes.substr(2)};
  for (const auto& input : inputs) {
    const std::string encoded = logEncode(input);
    EXPECT_EQ(encoded, referenceEncode(input));
    EXPECT_EQ(logDecode(encoded), input);
  }
}

TEST(LogCoder, DecodeRefusesWhatTheCoderNeverWrites) {
  const std::string valid = logEncode("abcd");
  const std::string bad[] = {valid.substr(1), "+AAA", "A=AA", "AB=A" + valid, "AAAA====", std::string(4, '=')};
  for (const auto& text : bad) EXPECT_FALSE(logDecode(text).has_value()) << text;
}
