/*
 * Checks the command-line helpers with literal argument lists, without starting a process.
 * GetCommandLineArguments turns a C argument array into a vector, and vectors of that form feed
 * the switch checks that decide whether the single-instance rule applies. The tests share no
 * state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "command_line.h"

namespace runner {
namespace {

// The arguments exclude the program path, so an empty list stands for a start without arguments.
struct ExemptCase {
  std::vector<std::string> arguments;
  bool enforce;
};

TEST(CommandLine, SingleInstanceRuleByArguments) {
  const std::vector<ExemptCase> cases = {
      {{}, true},
      {{"--sub-window"}, false},
      {{"--live-extension-window"}, false},
      {{"--file-player"}, false},
      {{"--page-share-receiver"}, false},
      {{"--payload=abc"}, false},
      {{"--live-extension-port=1234"}, false},
      {{"--live-extension-token=x"}, false},
      {{"--live-extension-id=7"}, false},
      {{"--open-file=/tmp/a.kq"}, false},
      {{"--file=/tmp/a.kq"}, false},
      {{"/home/u/clip.kq"}, false},
      {{"clip.kq"}, false},
      // Only whole switches count; a longer argument that starts with one does not.
      {{"--sub-windowX"}, true},
      {{"--file-player2"}, true},
      {{"--live-extension-appearance=dark"}, true},
      {{"--unknown"}, true},
      {{"-x"}, true},
      {{""}, true},
      {{"", "--verbose"}, true},
      {{"--verbose", "--file-player"}, false},
      {{"--SUB-WINDOW"}, true},
  };
  for (const auto& c : cases) {
    std::string joined;
    // Brackets keep empty arguments visible on failure: an empty one followed by --verbose prints
    // as [][--verbose].
    for (const auto& a : c.arguments) joined += "[" + a + "]";
    EXPECT_EQ(ShouldEnforceSingleInstance(c.arguments), c.enforce) << joined;
  }
}

TEST(CommandLine, ArgumentsPassUnchangedWithoutProgramPath) {
  const char* argv[] = {"/opt/app", "--a", "", "Straße", "\xff\xfe", "--b=1 2"};
  // The count includes argv[0], so 6 yields five elements and 1 yields none.
  const auto arguments = GetCommandLineArguments(6, argv);
  // The invalid UTF-8 element stays as an empty string, in its place.
  EXPECT_EQ(arguments, (std::vector<std::string>{"--a", "", "Straße", "", "--b=1 2"}));
  EXPECT_TRUE(GetCommandLineArguments(1, argv).empty());
}

TEST(CommandLine, LiveExtensionFlagAndMutexName) {
  EXPECT_TRUE(IsLiveExtensionWindow({"--x", "--live-extension-window"}));
  EXPECT_FALSE(IsLiveExtensionWindow({"--live-extension-window=1"}));
  EXPECT_EQ(BuildSingleInstanceMutexName(), "com.tolmek.Corvane Durud.MainWindow");
}

TEST(CommandLine, Utf8Validation) {
  EXPECT_TRUE(IsValidUtf8("plain"));
  EXPECT_TRUE(IsValidUtf8("\xe4\xb8\xad\xe6\x96\x87"));
  EXPECT_TRUE(IsValidUtf8("\xf0\x9f\x98\x80"));
  // ED A0 80 would decode to U+D800, the first surrogate, and F4 90 80 80 to U+110000, one past
  // the last code point.
  EXPECT_FALSE(IsValidUtf8("\xc0\xaf"));          // overlong
  EXPECT_FALSE(IsValidUtf8("\xed\xa0\x80"));      // surrogate
  EXPECT_FALSE(IsValidUtf8("\xe4\xb8"));          // cut short
  EXPECT_FALSE(IsValidUtf8("\xf4\x90\x80\x80"));  // above U+10FFFF
}

}  // namespace
}  // namespace runner
