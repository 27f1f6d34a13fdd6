// The P2P log file through the exports of the shared library. The file opens once
// per process and stays open, so its whole life is one test.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kq_log/kq_log.h"
#include "stdout_capture.h"
#include "test_files.h"

namespace {

void WriteP2p(const char* message) { kq_printf_p2p(3, "P2P", "p2p.cpp", 1, "send", "%s", message); }

std::string FlushedContent(const std::filesystem::path& path) {
  StdoutCapture capture;  // keeps the flush's console text out of the test output
  kq_p2p_fileFlash();
  return ReadFile(path);
}

void ResetQuietly() {
  StdoutCapture capture;
  kq_p2p_reset();
}

struct TemplateCase {
  const char* line_template;
  const char* written;
};

TEST(KqP2pTest, FileOpensOnceTakesTextThroughTheTemplateAndEmptiesOnReset) {
  TempDir dir;
  const std::filesystem::path path = dir.path() / "p2p.log";
  const std::filesystem::path other = dir.path() / "other.log";
  WriteFile(path, "left from an earlier run");

  {
    SCOPED_TRACE("no file open yet");
    StdoutCapture capture;
    kq_p2p_reset();
    WriteP2p("dropped");
    EXPECT_EQ(capture.finish(), "kq_p2p_reset");
  }

  kq_p2p_set_file2(path.c_str(), nullptr);
  EXPECT_EQ(ReadFile(path), "") << "opening empties the file";
  WriteP2p("no template yet");
  EXPECT_EQ(FlushedContent(path), "");

  kq_p2p_set_file2(other.c_str(), "<%s>\n");
  EXPECT_FALSE(std::filesystem::exists(other)) << "a second path is ignored while a file is open";
  kq_printf_p2p(0, "", "", 0, "", "id=%d", 5);
  {
    StdoutCapture capture;
    kq_p2p_fileFlash();
    EXPECT_EQ(capture.finish(), "kq_p2p_fileFlash");
  }
  EXPECT_EQ(ReadFile(path), "<id=5>\n");

  {
    StdoutCapture capture;
    kq_p2p_reset();
    EXPECT_EQ(capture.finish(), "kq_p2p_reset");
  }
  EXPECT_EQ(ReadFile(path), "");
  WriteP2p("after reset");
  EXPECT_EQ(FlushedContent(path), "<after reset>\n");

  SCOPED_TRACE("text still buffered at a reset leaves no gap at the start");
  WriteP2p(std::string(300, 'u').c_str());
  ResetQuietly();
  WriteP2p("b");
  EXPECT_EQ(FlushedContent(path), "<b>\n");

  // The template is text with one place for the message: its other percent signs
  // are never read as conversions.
  const TemplateCase cases[] = {
      {"[%s]\n", "[id=5]\n"},
      {"%n%x%d %s|", "%n%x%d id=5|"},
      {"100%% %s %s", "100% id=5 %s"},
      {"fixed line\n", "fixed line\n"},
      {"ends with %", "ends with %"},
      {"%s", "id=5"},
  };
  for (const TemplateCase& c : cases) {
    SCOPED_TRACE(c.line_template);
    kq_p2p_set_file2(nullptr, c.line_template);
    ResetQuietly();
    kq_printf_p2p(0, "", "", 0, "", "id=%d", 5);
    EXPECT_EQ(FlushedContent(path), c.written);
  }

  SCOPED_TRACE("limits");
  kq_p2p_set_file2(nullptr, (std::string(3000, 'a') + "%s").c_str());
  ResetQuietly();
  WriteP2p("cut away");
  EXPECT_EQ(FlushedContent(path), std::string(2047, 'a'));

  kq_p2p_set_file2(nullptr, "%s");
  ResetQuietly();
  WriteP2p(std::string(5000, 'm').c_str());
  EXPECT_EQ(FlushedContent(path), std::string(4095, 'm'));
}

}  // namespace
