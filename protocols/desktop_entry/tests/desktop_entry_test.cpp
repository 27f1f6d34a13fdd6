// Desktop entries: values and commands written so that nothing in them adds a key or
// changes the command, read back to what was written, and file names made safe.
#include <gtest/gtest.h>

#include "desktop_entry/desktop_entry.h"

namespace desktop_entry {
namespace {

TEST(DesktopEntry, HostileNamesAndPathsStayOneValueAndOneArgument) {
  // The third name would add an Exec key of its own if its newlines were written as they are.
  const std::vector<std::string> names = {
      "Corvane Durud", "柯凡视界", "two\nlines\nExec=rm -rf ~", " leading blank", "tab\there", "back\\slash",
      "quote \" and 'single'", "100% done",
  };
  for (const auto& name : names) {
    const std::string text = write({{"Type", "Application"}, {"Name", name}});
    const auto keys = parse(text);
    ASSERT_TRUE(keys) << text;
    // Exactly Type and Name: an extra key would mean that part of the value was read as a line of
    // its own.
    EXPECT_EQ(keys->size(), 2u) << "no key added by " << name;
    EXPECT_EQ(keys->at("Name"), name);
  }
  const std::vector<std::vector<std::string>> commands = {
      {"/opt/corvane/app_corvane_desktop"},
      {"/home/a b/Corvane & Co/$(touch x)/`id`/\"q\"/it's/100%/app"},
      {"/path/with\\backslash/app", "--flag=a b"},
      {"/视频/app"},
      {"/new\nline/app"},
  };
  for (const auto& command : commands) {
    // Quotes the arguments first and escapes the resulting string second. Reading goes the other
    // way: parse removes the string escapes, then execArguments the quotes.
    const std::string text = write({{"Type", "Application"}, {"Exec", execValue(command)}});
    const auto keys = parse(text);
    ASSERT_TRUE(keys) << text;
    EXPECT_EQ(keys->size(), 2u) << text;
    // An empty optional does not equal a vector, so a command that is refused fails here too.
    EXPECT_EQ(execArguments(keys->at("Exec")), command) << text;
  }
}

TEST(DesktopEntry, ReadingAnyTextNeverFails) {
  struct Row {
    const char* what;
    std::string text;
    bool entry;
  };
  // Each row but the first two breaks one rule of the reader. The binary row passes its length
  // because the literal holds zero bytes, at which a plain C string would stop. The long row has a
  // value of 70000 bytes, above the limit of 65536.
  const Row rows[] = {
      {"an entry", "[Desktop Entry]\nType=Application\nName=x\n", true},
      {"comments, blanks and a later group", "# c\n\n[Desktop Entry]\nName=x\n[Desktop Action a]\nName=y\n", true},
      {"another group first", "[Other]\nName=x\n[Desktop Entry]\nName=y\n", false},
      {"a key before any group", "Name=x\n[Desktop Entry]\n", false},
      {"a line that is no key", "[Desktop Entry]\nthis is not a key\n", false},
      {"a binary file", std::string("\x7f" "ELF\x02\x01\x00\x00", 8), false},
      {"not UTF-8", "[Desktop Entry]\nName=\xff\xfe\n", false},
      {"empty", "", false},
      {"too long", "[Desktop Entry]\nName=" + std::string(70000, 'a') + "\n", false},
  };
  for (const auto& row : rows) EXPECT_EQ(parse(row.text).has_value(), row.entry) << row.what;
  // The locale is part of the key, so the translated name and the plain one stay separate entries.
  EXPECT_EQ(parse("[Desktop Entry]\nName[zh_CN]=名\nName=n\n")->at("Name[zh_CN]"), "名");

  EXPECT_FALSE(execArguments("\"/open quote"));
  EXPECT_FALSE(execArguments("/app %f")) << "a field code";
  EXPECT_FALSE(execArguments("/app;rm")) << "a reserved character outside quotes";
  // Two blanks in a row separate the arguments once and do not make an empty one between them.
  EXPECT_EQ(execArguments("/app  --a"), (std::vector<std::string>{"/app", "--a"}));
}

TEST(DesktopEntry, FileNamesAsATable) {
  struct Row {
    const char* name;
    const char* file;
  };
  // The rows cover replaced characters, trailing dots, an extension matched in another case and
  // the fallback. Nine forbidden characters give nine underscores, since replacing does not merge
  // neighbours.
  const Row rows[] = {
      {"Corvane Durud", "Corvane Durud.desktop"},
      {"a:b?c.", "a_b_c.desktop"},
      {"Name.DESKTOP", "Name.DESKTOP"},
      {" . . ", "Ruvo Pro.desktop"},
      {"", "Ruvo Pro.desktop"},
      {"<>:\"/\\|?*", "_________.desktop"},
      {"line\nbreak\x01", "line_break_.desktop"},
      {"柯凡视界", "柯凡视界.desktop"},
  };
  for (const auto& row : rows) EXPECT_EQ(fileNameFor(row.name, "Ruvo Pro", ".desktop"), row.file) << row.name;
}

}  // namespace
}  // namespace desktop_entry
