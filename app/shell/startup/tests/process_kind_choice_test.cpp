/*
 * Pins down how command-line arguments and the app name decide which kind of process a start
 * becomes, and which parsed inputs travel with that decision. The table runs chooseProcessKind
 * over argument lists with fakeFiles in place of a disk lookup, so no video has to exist. Later
 * tests read the live extension arguments and the appearance snapshot directly, including a round
 * trip through the argument form. The last one checks the text logged for an argument list.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "shell/startup/launch_arg_reader.h"
#include "shell/startup/process_kind_choice.h"
#include "startup_test_support.h"

namespace shell {
namespace {

using testing::base64Url;
using testing::payloadArg;

// The switch stands first because one case uses mid(1) to drop it and keep the three values. Port,
// id and token form a complete set, so cases that append to this list still start from a valid
// live extension.
const QStringList kLiveExtension{"--live-extension-window", "--live-extension-port=4100", "--live-extension-id=3",
                                 "--live-extension-token=tok"};
// Both payloads decode to a map and lead to a sub window; they differ in that isMultiScreenVideo()
// accepts this one and not the next.
const QString kVideoPayload = payloadArg({{"MultiScreen", "MultiScreenVideo"}, {"MultiScreenVideoArgs", {{"title", "T"}}}});
const QString kForeignPayload = payloadArg({{"MultiScreen", "MultiScreenPicture"}});
// In this edition a video file or --file-player leads to the file player; under the other app
// names used here the same arguments end at the main window.
constexpr const char* kRuvo = "Ruvo Pro";
constexpr const char* kCorvane = "Corvane Durud";

// Stands in for the file check: any argument ending in ".mp4" names an existing video.
std::optional<FileLaunchArgs> fakeFiles(const QStringList& args) {
  for (const QString& arg : args) {
    // The first match ends the search and fills both the entry file and the list: "b.mp4" gives
    // "/videos/b.mp4" in each.
    if (arg.endsWith(".mp4")) return FileLaunchArgs{"/videos/" + arg, {"/videos/" + arg}};
  }
  // No match is nullopt, not an empty FileLaunchArgs, because an empty one is what the
  // --file-player switch yields without a file.
  return std::nullopt;
}

struct ChoiceCase {
  const char* name;
  QStringList args;
  const char* appName;
  ProcessKind kind;
  // Set for a sub-window start whose payload is present but unusable. It is independent of the
  // kind, since the search goes on afterwards; a payload that is missing altogether is no error.
  bool payloadError = false;
};

// Rows that qualify for several kinds fix the order: live extension, sub window, receiver, file
// player, and the main window when nothing else fits. A kind with unusable inputs is passed over
// instead of ending the search, so a live extension without a token plus --page-share-receiver
// gives the receiver.
TEST(ProcessKindChoice, KindsAreTestedInOrder) {
  const std::vector<ChoiceCase> cases{
      {"no arguments", {}, kCorvane, ProcessKind::mainWindow},
      {"live extension", kLiveExtension, kCorvane, ProcessKind::liveExtensionWindow},
      {"live extension wins over everything",
       kLiveExtension + QStringList{"--sub-window", kVideoPayload, "--page-share-receiver", "--file-player", "a.mp4"},
       kRuvo, ProcessKind::liveExtensionWindow},
      {"live extension id 0",
       {"--live-extension-window", "--live-extension-port=4100", "--live-extension-id=0", "--live-extension-token=t"},
       kCorvane, ProcessKind::mainWindow},
      {"live extension without token goes on to the receiver",
       {"--live-extension-window", "--live-extension-port=4100", "--live-extension-id=3", "--page-share-receiver"},
       kCorvane, ProcessKind::pageShareReceiver},
      {"live extension with empty token",
       {"--live-extension-window", "--live-extension-port=4100", "--live-extension-id=3", "--live-extension-token="},
       kCorvane, ProcessKind::mainWindow},
      {"live extension port not a number",
       {"--live-extension-window", "--live-extension-port=x", "--live-extension-id=3", "--live-extension-token=t"},
       kCorvane, ProcessKind::mainWindow},
      {"live extension values without the switch", kLiveExtension.mid(1), kCorvane, ProcessKind::mainWindow},
      {"sub window", {"--sub-window", kVideoPayload}, kCorvane, ProcessKind::subWindow},
      {"sub window of another kind", {"--sub-window", kForeignPayload}, kCorvane, ProcessKind::subWindow},
      {"sub window wins over the receiver", {"--page-share-receiver", "--sub-window", kVideoPayload}, kCorvane,
       ProcessKind::subWindow},
      {"sub window without payload", {"--sub-window"}, kCorvane, ProcessKind::mainWindow},
      {"payload without the switch", {kVideoPayload}, kCorvane, ProcessKind::mainWindow},
      {"undecodable payload", {"--sub-window", "--payload=%%%"}, kCorvane, ProcessKind::mainWindow, true},
      {"empty payload", {"--sub-window", "--payload="}, kCorvane, ProcessKind::mainWindow, true},
      {"payload not JSON", {"--sub-window", "--payload=" + base64Url("{broken")}, kCorvane, ProcessKind::mainWindow,
       true},
      {"payload not a map", {"--sub-window", payloadArg(nlohmann::json::array({1, 2}))}, kCorvane,
       ProcessKind::mainWindow, true},
      {"payload not UTF-8", {"--sub-window", "--payload=" + base64Url("\"\xff\xfe\"")}, kCorvane,
       ProcessKind::mainWindow, true},
      {"undecodable payload goes on to the receiver", {"--sub-window", "--payload=%%%", "--page-share-receiver"},
       kCorvane, ProcessKind::pageShareReceiver, true},
      {"receiver wins over files", {"--page-share-receiver", "a.mp4", "--file-player"}, kRuvo,
       ProcessKind::pageShareReceiver},
      {"file player switch", {"--file-player"}, kRuvo, ProcessKind::filePlayer},
      {"file argument", {"a.mp4"}, kRuvo, ProcessKind::filePlayer},
      {"file player switch in another edition", {"--file-player"}, kCorvane, ProcessKind::mainWindow},
      {"file argument in another edition", {"a.mp4"}, "Zelmora", ProcessKind::mainWindow},
      {"no usable file and no switch", {"notes.txt"}, kRuvo, ProcessKind::mainWindow},
  };
  for (const ChoiceCase& c : cases) {
    // Failures in the loop all report the same source line; the trace tells which row they belong
    // to.
    SCOPED_TRACE(c.name);
    const StartupChoice choice = chooseProcessKind(c.args, c.appName, fakeFiles);
    EXPECT_EQ(choice.kind, c.kind);
    // Whether there is an error text is compared, not its wording, which is printed on a mismatch.
    EXPECT_EQ(!choice.subWindowPayloadError.empty(), c.payloadError) << choice.subWindowPayloadError;
    // Exactly the chosen kind's input may be filled. In "receiver wins over files", for example,
    // fileLaunch has to stay empty although "a.mp4" would match.
    EXPECT_EQ(choice.liveExtension.has_value(), c.kind == ProcessKind::liveExtensionWindow);
    EXPECT_EQ(choice.subWindowPayload.has_value(), c.kind == ProcessKind::subWindow);
    EXPECT_EQ(choice.fileLaunch.has_value(), c.kind == ProcessKind::filePlayer);
  }
}

TEST(ProcessKindChoice, CarriesTheParsedInputsOfItsKind) {
  const StartupChoice live = chooseProcessKind(kLiveExtension, kCorvane, fakeFiles);
  ASSERT_TRUE(live.liveExtension);
  EXPECT_EQ(live.liveExtension->port, 4100);
  EXPECT_EQ(live.liveExtension->windowId, 3);
  EXPECT_EQ(live.liveExtension->token, "tok");
  EXPECT_FALSE(live.liveExtension->appearance);

  const StartupChoice video = chooseProcessKind({"--sub-window", kVideoPayload, kForeignPayload}, kCorvane, fakeFiles);
  ASSERT_TRUE(video.subWindowPayload);
  EXPECT_TRUE(video.subWindowPayload->isMultiScreenVideo());  // the first "--payload=" counts
  EXPECT_EQ(video.subWindowPayload->map["MultiScreenVideoArgs"]["title"], "T");
  // The choice carries a payload of another kind all the same; telling the two apart is left to
  // isMultiScreenVideo().
  EXPECT_FALSE(chooseProcessKind({"--sub-window", kForeignPayload}, kCorvane, fakeFiles)
                   .subWindowPayload->isMultiScreenVideo());

  // The switch alone gives a present but empty value. An absent optional would not equal
  // FileLaunchArgs{}, so this also proves presence.
  EXPECT_EQ(chooseProcessKind({"--file-player"}, kRuvo, fakeFiles).fileLaunch, FileLaunchArgs{});
  EXPECT_EQ(chooseProcessKind({"--file-player", "b.mp4"}, kRuvo, fakeFiles).fileLaunch->entryFile, "/videos/b.mp4");
}

TEST(LiveExtensionLaunchArgs, ReadsTheAppearanceAndIgnoresABrokenOne) {
  // The blank scriptCode must come back as an empty string, and the colour, 4279312947 in decimal,
  // does not fit a signed 32-bit integer.
  const nlohmann::json appearance{{"locale", {{"languageCode", "en"}, {"scriptCode", " "}, {"countryCode", "GB"}}},
                                  {"themeMode", 2},
                                  {"primaryColor", 0xFF112233u}};
  auto launch = LiveExtensionLaunchArgs::fromCommandLine(
      kLiveExtension + QStringList{"--live-extension-appearance=" + base64Url(appearance.dump())});
  ASSERT_TRUE(launch && launch->appearance);
  EXPECT_EQ(launch->appearance->locale, (UiLocale{"en", "", "GB"}));
  EXPECT_EQ(launch->appearance->themeMode, 2);
  EXPECT_EQ(launch->appearance->primaryColor, 0xFF112233u);

  // "@" is outside the base64url alphabet. An unreadable appearance costs only itself, whereas a
  // bad port, id or token rejects the whole start.
  launch = LiveExtensionLaunchArgs::fromCommandLine(kLiveExtension + QStringList{"--live-extension-appearance=@@"});
  ASSERT_TRUE(launch);
  EXPECT_FALSE(launch->appearance);
}

TEST(LiveExtensionLaunchArgs, TakesTheTokenFromTheEnvironment) {
  const QStringList withoutToken{"--live-extension-window", "--live-extension-port=4100", "--live-extension-id=2"};
  // The second parameter carries the environment's token, which completes a command line that has
  // none.
  auto launch = LiveExtensionLaunchArgs::fromCommandLine(withoutToken, std::string(48, 'e'));
  ASSERT_TRUE(launch);
  EXPECT_EQ(launch->token, std::string(48, 'e'));
  // An empty environment token counts as none, so nothing is left to complete the arguments.
  EXPECT_FALSE(LiveExtensionLaunchArgs::fromCommandLine(withoutToken, ""));
  // With both present, the environment's token beats the argument.
  launch = LiveExtensionLaunchArgs::fromCommandLine(withoutToken + QStringList{"--live-extension-token=arg"}, "env");
  ASSERT_TRUE(launch);
  EXPECT_EQ(launch->token, "env");
}

TEST(LiveExtensionAppearanceSnapshot, WritesWhatItReadsAndTravelsAsItsArgument) {
  const LiveExtensionAppearanceSnapshot full{UiLocale{"zh", "Hant", "TW"}, 2, 0xFF112233u};
  EXPECT_EQ(full.toMap(), (nlohmann::json{{"locale", {{"languageCode", "zh"}, {"scriptCode", "Hant"}, {"countryCode", "TW"}}},
                                          {"themeMode", 2},
                                          {"primaryColor", 0xFF112233u}}));
  // Unset fields are left out of the map, not written as null.
  const LiveExtensionAppearanceSnapshot modeOnly{std::nullopt, 1, std::nullopt};
  EXPECT_EQ(modeOnly.toMap(), (nlohmann::json{{"themeMode", 1}}));
  const auto launch = LiveExtensionLaunchArgs::fromCommandLine(
      kLiveExtension + QStringList{"--live-extension-appearance=" + QString::fromStdString(full.toLaunchArgument())});
  ASSERT_TRUE(launch && launch->appearance);
  // All three fields are set in full, so equal maps show that each one survived the encoding.
  EXPECT_EQ(launch->appearance->toMap(), full.toMap());
}

TEST(LiveExtensionAppearanceSnapshot, KeepsOnlyUsableFields) {
  using nlohmann::json;
  struct Case {
    json value;
    bool present;
  };
  // A snapshot exists only if at least one field is usable. 4294967296 is 2^32, one more than 32
  // bits can hold, and a blank languageCode makes the whole locale unusable. Zero is a real value
  // for themeMode and primaryColor, not a sign of absence.
  const std::vector<Case> cases{
      {json::array({1}), false},
      {json::object(), false},
      {{{"themeMode", -1}}, false},
      {{{"themeMode", 1.5}}, false},
      {{{"primaryColor", 4294967296LL}}, false},
      {{{"primaryColor", -1}}, false},
      {{{"locale", {{"languageCode", "  "}}}}, false},
      {{{"locale", "en"}}, false},
      {{{"themeMode", 0}}, true},
      {{{"primaryColor", 0}}, true},
      {{{"locale", {{"languageCode", "zh"}, {"scriptCode", "Hant"}}}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.dump());
    EXPECT_EQ(LiveExtensionAppearanceSnapshot::fromMap(c.value).has_value(), c.present);
  }
}

TEST(LaunchArgReader, LogsTheArgumentsWithoutTheToken) {
  // Only the token's value is replaced; its name and the other arguments stay readable.
  EXPECT_EQ(argumentsForLog({"--live-extension-window", "--live-extension-token=secret-42", "--x=1"}),
            "[--live-extension-window, --live-extension-token=***, --x=1]");
  EXPECT_EQ(argumentsForLog({}), "[]");
}

}  // namespace
}  // namespace shell
