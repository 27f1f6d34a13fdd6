// The plugin's channels end to end: registration through the C export on a real
// engine, calls sent from the app side's messenger.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/method_channel.h"
#include "kq_log/kq_log.h"
#include "kq_log/kq_log_plugin_c_api.h"
#include "stdout_capture.h"
#include "test_files.h"

namespace {

using engine::EncodableList;
using engine::EncodableValue;

// What came back from one call. The kind stays none until one of the three result handlers runs,
// so none after the wait means that no reply arrived.
struct Reply {
  enum class Kind { none, success, error, notImplemented };
  Kind kind = Kind::none;
  EncodableValue value;
  std::string code;
};

class KqLogChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The threshold belongs to the process and not to the engine, so a new engine does not reset
    // it. It is set back before and after each test.
    kq_print_set_level(0);
    engine_ = std::make_unique<engine::Engine>();
    KqLogPluginCApiRegisterWithRegistrar(engine_->GetRegistrarForPlugin("KqLogPluginCApi")->ref());
  }
  void TearDown() override {
    engine_.reset();
    kq_print_set_level(0);
  }

  Reply Call(const std::string& channel, const std::string& method, EncodableValue arguments = EncodableValue()) {
    engine::MethodChannel app_side(engine_->app_messenger(), channel);
    // The handlers share ownership of the reply, so one that runs after the wait has given up
    // still writes to live memory.
    auto reply = std::make_shared<Reply>();
    app_side.InvokeMethod(
        method, std::make_unique<EncodableValue>(std::move(arguments)),
        std::make_unique<engine::MethodResultFunctions>(
            [reply](const EncodableValue& value) {
              reply->kind = Reply::Kind::success;
              reply->value = value;
            },
            [reply](const std::string& code, const std::string&, const EncodableValue&) {
              reply->kind = Reply::Kind::error;
              reply->code = code;
            },
            [reply] { reply->kind = Reply::Kind::notImplemented; }));
    // Events are processed while waiting, so that a reply delivered through the event loop can
    // arrive. After 5 seconds the reply is returned with kind none, which fails the callers'
    // checks instead of hanging the test.
    QElapsedTimer waited;
    waited.start();
    while (reply->kind == Reply::Kind::none && waited.elapsed() < 5000) QCoreApplication::processEvents();
    return *reply;
  }

  static bool IsTrue(const Reply& reply) {
    return reply.kind == Reply::Kind::success && reply.value == EncodableValue(true);
  }

  // Whether a line of the given level reaches standard output now.
  static bool Prints(int32_t level) {
    // The probe line is captured, so it does not show up in the test output or in a capture made
    // by the caller, as long as that one has finished.
    StdoutCapture capture;
    kq_printf(level, "T", "t.cpp", 1, "probe", "x");
    return !capture.finish().empty();
  }

  std::unique_ptr<engine::Engine> engine_;
};

TEST_F(KqLogChannelTest, SetLevelTakesOnlyA32BitInteger) {
  {
    StdoutCapture capture;
    EXPECT_TRUE(IsTrue(Call("kq_log/method", "kq_log_set_level", EncodableValue(int32_t{3}))));
    EXPECT_EQ(capture.finish(), "kq_print_set_level: 3\n");
  }
  // With the threshold at 3, level 2 is dropped and level 3 still passes.
  EXPECT_FALSE(Prints(2));
  EXPECT_TRUE(Prints(3));

  // A list, a 64-bit integer, no value and a string. Three of them carry a zero, which would open
  // the threshold again if it were accepted.
  const EncodableValue ignored[] = {EncodableValue(EncodableList{EncodableValue(int32_t{0})}),
                                    EncodableValue(int64_t{0}), EncodableValue(), EncodableValue("0")};
  for (const EncodableValue& argument : ignored) {
    SCOPED_TRACE(engine::ToDebugString(argument));
    StdoutCapture capture;
    // An argument of the wrong type still gets the reply true. That it had no effect shows in the
    // empty console and in level 2 staying silent.
    EXPECT_TRUE(IsTrue(Call("kq_log/method", "kq_log_set_level", argument)));
    EXPECT_EQ(capture.finish(), "");
    EXPECT_FALSE(Prints(2));
  }
}

TEST_F(KqLogChannelTest, NamesMustMatchExactly) {
  // A trailing space, a missing last letter, another case, an extra character and an empty name:
  // neither prefixes nor case-blind matches count.
  const char* const names[] = {"kq_log_set_level ", "kq_log_set_leve", "KQ_LOG_SET_LEVEL", "kq_p2p_file_flash2", ""};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    StdoutCapture capture;
    EXPECT_EQ(Call("kq_log/method", name, EncodableValue(int32_t{4})).kind, Reply::Kind::notImplemented);
    EXPECT_EQ(capture.finish(), "");
  }
  // Had one of the names been taken for the level call, its argument 4 would now silence level 0.
  EXPECT_TRUE(Prints(0));
}

TEST_F(KqLogChannelTest, ResetAndFlashReplyTrueAndSayWhatTheyDo) {
  StdoutCapture capture;
  EXPECT_TRUE(IsTrue(Call("kq_log/method", "kq_p2p_file_reset")));
  EXPECT_TRUE(IsTrue(Call("kq_log/method", "kq_p2p_file_flash", EncodableValue("ignored"))));
  // The texts of the reset and the flush end without a line feed, so the "log" line of the second
  // call follows directly on "kq_p2p_reset".
  EXPECT_EQ(capture.finish(), "log kq_p2p_file_reset\nkq_p2p_resetlog kq_p2p_file_flash\nkq_p2p_fileFlash");
}

TEST_F(KqLogChannelTest, P2pFilePathStaysInTheLogFolder) {
  TempDir data_home;
  // On Linux, QStandardPaths derives the app-data folder from this variable, so the log folder
  // lands in the temporary directory. It must be set before the first path call.
  setenv("XDG_DATA_HOME", data_home.path().c_str(), 1);

  // In turn: no value, a bare string, a list that is too short, a number as path, a null template,
  // and a path whose last component is "..". Each must be refused without opening a file, because
  // the first file opened stays for the whole process.
  const EncodableValue malformed[] = {
      EncodableValue(),
      EncodableValue("p2p.log"),
      EncodableValue(EncodableList{EncodableValue("p2p.log")}),
      EncodableValue(EncodableList{EncodableValue(int32_t{1}), EncodableValue("[%s]")}),
      EncodableValue(EncodableList{EncodableValue("p2p.log"), EncodableValue()}),
      EncodableValue(EncodableList{EncodableValue(".."), EncodableValue("[%s]")}),
  };
  for (const EncodableValue& argument : malformed) {
    SCOPED_TRACE(engine::ToDebugString(argument));
    StdoutCapture capture;
    EXPECT_EQ(Call("kq_log/method", "kq_p2p_file_path", argument).kind, Reply::Kind::error);
    EXPECT_EQ(capture.finish(), "");
  }

  std::string console;
  {
    StdoutCapture capture;
    // The two steps upward are dropped and only "escape.log" remains. The third list element is
    // ignored.
    EXPECT_TRUE(IsTrue(Call("kq_log/method", "kq_p2p_file_path",
                            EncodableList{EncodableValue("../../escape.log"), EncodableValue("[%s]\n"),
                                          EncodableValue("extra")})));
    console = capture.finish();
  }
  std::vector<std::filesystem::path> found;
  // The search covers the whole tree, because the folders between the data home and "KQLog" depend
  // on the application's names.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(data_home.path())) {
    if (entry.path().filename() == "escape.log") found.push_back(entry.path());
  }
  ASSERT_EQ(found.size(), 1u) << "the file is made inside the app-data folder";
  const std::filesystem::path file = found[0];
  EXPECT_EQ(file.parent_path().filename(), "KQLog");
  // The first line feed belongs to the template, the second ends the console line.
  EXPECT_EQ(console, "kq_p2p_set_file2: path=" + file.string() + ", jsonContent=[%s]\n\n");

  kq_printf_p2p(0, "", "", 0, "", "hello %d", 1);
  // Written text may still sit in the stream's buffer, so it is flushed before the file is read.
  EXPECT_TRUE(IsTrue(Call("kq_log/method", "kq_p2p_file_flash")));
  EXPECT_EQ(ReadFile(file), "[hello 1]\n");

  // With a file already open the new path has no effect, but the template is still replaced: the
  // next line is written as "{again}" to the old file.
  EXPECT_TRUE(IsTrue(Call("kq_log/method", "kq_p2p_file_path",
                          EncodableList{EncodableValue("other.log"), EncodableValue("{%s}\n")})));
  EXPECT_FALSE(std::filesystem::exists(file.parent_path() / "other.log")) << "the open file stays";
  kq_printf_p2p(0, "", "", 0, "", "again");
  EXPECT_TRUE(IsTrue(Call("kq_log/method", "kq_p2p_file_flash")));
  EXPECT_EQ(ReadFile(file), "[hello 1]\n{again}\n");

  unsetenv("XDG_DATA_HOME");
}

TEST_F(KqLogChannelTest, EventChannelAcceptsListenAgainAndCancel) {
  EXPECT_EQ(Call("kq_log/event", "listen").kind, Reply::Kind::success);
  // A second listen without a cancel in between must succeed too, and the arguments make no
  // difference.
  EXPECT_EQ(Call("kq_log/event", "listen", EncodableValue("second")).kind, Reply::Kind::success);
  EXPECT_EQ(Call("kq_log/event", "cancel", EncodableValue(int32_t{1})).kind, Reply::Kind::success);
  EXPECT_EQ(Call("kq_log/event", "listen").kind, Reply::Kind::success);
}

}  // namespace
