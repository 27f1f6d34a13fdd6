/*
 * Reads and writes desktop entry text in two layers. On the way out, execValue quotes a command's
 * arguments and write then applies the string escapes to each value; on the way in, parse undoes
 * the string escapes and execArguments splits the command. The order matters, because both layers
 * give the backslash a meaning. The readers answer nullopt for malformed input, and the functions
 * share no state beyond constants.
 */
#include "desktop_entry.h"

#include <algorithm>
#include <cctype>

namespace desktop_entry {

namespace {

constexpr std::string_view kGroup = "[Desktop Entry]";
// Characters an Exec argument may not hold outside quotes.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";

bool isValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length of the sequence: 0xE4 starts one of 3 bytes. A stray
    // continuation byte such as 0x80 gives 0 and is refused, and so is a sequence that would run
    // past the end, before its tail is read.
    size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

// A carriage return goes at the end only, so lines ending in CRLF read like those ending in LF.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

bool isKeyCharacter(unsigned char c) { return std::isalnum(c) || c == '-'; }

// "Name" or "Name[zh_CN]".
bool isKey(std::string_view key) {
  const size_t open = key.find('[');
  const std::string_view base = key.substr(0, open);
  if (base.empty() || !std::all_of(base.begin(), base.end(), [](unsigned char c) { return isKeyCharacter(c); }))
    return false;
  if (open == std::string_view::npos) return true;
  // Asks for at least one character between the brackets: "Name[a]" passes with 7 > 6, "Name[]"
  // fails with 6 > 6.
  return key.back() == ']' && key.size() > open + 2;
}

}  // namespace

std::string escapeValue(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      // Blanks at the two ends are escaped because trimming on reading would remove them. " a b "
      // becomes "\sa b\s".
      case ' ': out += i == 0 || i + 1 == value.size() ? "\\s" : " "; break;
      default: out += c;
    }
  }
  return out;
}

std::string unescapeValue(std::string_view raw) {
  std::string out;
  for (size_t i = 0; i < raw.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept.
    if (raw[i] != '\\' || i + 1 == raw.size()) {
      out += raw[i];
      continue;
    }
    // Consumes both characters of the pair, so an escaped backslash followed by n reads as a
    // backslash and an n, not as a newline.
    const char next = raw[++i];
    switch (next) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      default:
        out += '\\';
        out += next;
    }
  }
  return out;
}

std::string execValue(const std::vector<std::string>& arguments) {
  std::string out;
  for (const std::string& argument : arguments) {
    // Testing the output instead of an index works because even an empty first argument has left
    // its two quotes there.
    if (!out.empty()) out += ' ';
    // An empty argument needs quotes too, or it would vanish between the blanks.
    const bool quote = argument.empty() || argument.find_first_of(kReserved) != std::string::npos;
    if (quote) out += '"';
    for (const char c : argument) {
      if (c == '%') {
        out += "%%";
        continue;
      }
      if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
      out += c;
    }
    if (quote) out += '"';
  }
  return out;
}

std::optional<std::vector<std::string>> execArguments(std::string_view value) {
  std::vector<std::string> arguments;
  std::string current;
  // Tells an empty quoted argument, which counts, from a run of blanks, which adds nothing.
  bool inArgument = false;
  bool quoted = false;
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    // Comes before the quote handling, so a percent sign means the same inside quotes and outside.
    if (c == '%') {
      if (i + 1 < value.size() && value[i + 1] == '%') {
        current += '%';
        inArgument = true;
        ++i;
        continue;
      }
      return std::nullopt;  // a field code: not a command of ours
    }
    if (quoted) {
      if (c == '\\') {
        if (i + 1 == value.size()) return std::nullopt;
        const char next = value[++i];
        if (next != '"' && next != '`' && next != '$' && next != '\\') return std::nullopt;
        current += next;
      } else if (c == '"') {
        quoted = false;
      } else {
        current += c;
      }
      continue;
    }
    if (c == ' ') {
      if (inArgument) arguments.push_back(std::move(current));
      current.clear();
      inArgument = false;
      continue;
    }
    if (c == '"') {
      quoted = true;
      inArgument = true;
      continue;
    }
    // The blank and the double quote were handled above; the other reserved characters are refused
    // here, tab and newline included.
    if (kReserved.find(c) != std::string_view::npos) return std::nullopt;
    current += c;
    inArgument = true;
  }
  if (quoted) return std::nullopt;
  if (inArgument) arguments.push_back(std::move(current));
  return arguments;
}

std::optional<std::map<std::string, std::string>> parse(std::string_view text) {
  if (text.size() > kMaxEntryBytes || !isValidUtf8(text) || text.find('\0') != std::string_view::npos) return std::nullopt;
  std::map<std::string, std::string> keys;
  bool inGroup = false;
  bool seenGroup = false;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = trimmed(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      if (line.back() != ']') return std::nullopt;
      if (!seenGroup && line != kGroup) return std::nullopt;  // the entry's group comes first
      // Evaluated before seenGroup is set, so a second "[Desktop Entry]" group is skipped like
      // other later groups.
      inGroup = line == kGroup && !seenGroup;
      seenGroup = true;
      continue;
    }
    const size_t equals = line.find('=');
    if (!seenGroup || equals == std::string_view::npos) return std::nullopt;
    const std::string_view key = trimmed(line.substr(0, equals));
    // Keys of later groups are checked as well, though their values are not kept.
    if (!isKey(key)) return std::nullopt;
    // Trimming comes before unescaping, so a "\s" at either end survives as a blank. For a
    // repeated key, emplace keeps the first value.
    if (inGroup) keys.emplace(std::string(key), unescapeValue(trimmed(line.substr(equals + 1))));
  }
  if (!seenGroup) return std::nullopt;
  return keys;
}

// The values are escaped but the keys go out as given, so the caller has to supply valid ones.
std::string write(const std::vector<std::pair<std::string, std::string>>& keys) {
  std::string out = std::string(kGroup) + "\n";
  for (const auto& [key, value] : keys) out += key + "=" + escapeValue(value) + "\n";
  return out;
}

std::string fileNameFor(std::string_view name, std::string_view fallback, std::string_view extension) {
  const auto clean = [](std::string_view text) {
    std::string out;
    for (const char c : text) {
      const auto u = static_cast<unsigned char>(c);
      // Bytes from 0x80 up pass unchanged, which keeps UTF-8 names whole.
      out += (u < 0x20 || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) ? '_' : c;
    }
    while (!out.empty() && (out.back() == '.' || out.back() == ' ')) out.pop_back();
    return out;
  };
  std::string file = clean(name.empty() ? fallback : name);
  // A name made of dots and blanks, such as " . . ", is empty after cleaning.
  if (file.empty()) file = clean(fallback);
  const auto endsWith = [&](const std::string& text) {
    // Without this check the iterator below would start before the text.
    if (text.size() < extension.size()) return false;
    return std::equal(extension.begin(), extension.end(), text.end() - static_cast<long>(extension.size()),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
  };
  if (!endsWith(file)) file += extension;
  return file;
}

}  // namespace desktop_entry
