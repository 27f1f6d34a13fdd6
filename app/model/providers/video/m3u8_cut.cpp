/*
 * Reduces an HLS playlist to a playlist of one segment, or to kEmptyPlaylist when a needed address
 * is missing or refused. buildSingleSegmentM3u8 first scans the lines, remembering tags until an
 * address line closes a segment, then checks and writes the chosen segment. Addresses pass through
 * checkedUri, the segment's directly and those of map and key lines by way of checkedTagLine. Text
 * with backslash line breaks has to go through removeLineContinuations beforehand, because the
 * scan does not join lines.
 */
#include "model/providers/video/m3u8_cut.h"

#include <QString>
#include <QUrl>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <vector>

namespace model::m3u8 {

namespace m3u8_cut {

// Durations above this are not believed (a day of recording in one segment).
constexpr double kMaxSegmentSeconds = 86400;

// The result is a view into the caller's text, which has to outlive it.
std::string_view trim(std::string_view text) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The address resolved against the playlist's, when its scheme is allowed.
std::optional<std::string> checkedUri(std::string_view uri, const CutSource& source) {
  // Strict parsing refuses characters a URL may not hold instead of repairing them; an empty
  // address is invalid as well.
  const QUrl relative(QString::fromUtf8(uri.data(), static_cast<qsizetype>(uri.size())), QUrl::StrictMode);
  if (!relative.isValid()) return std::nullopt;
  QUrl resolved = relative;
  // A relative address takes the playlist's folder and drops its query: with a playlist at
  // /a/list?x=1, "seg.ts" becomes /a/seg.ts on the same host.
  if (relative.isRelative()) {
    const QUrl base(QString::fromStdString(source.playlistUrl), QUrl::StrictMode);
    if (!base.isValid() || base.isRelative()) return std::nullopt;
    resolved = base.resolved(relative);
  }
  // Tested after resolving, so that a relative address is judged by the scheme it takes from the
  // playlist, while file: or data: brings its own and fails.
  const QString scheme = resolved.scheme().toLower();
  if (scheme != "https" && !(source.allowHttp && scheme == "http")) return std::nullopt;
  if (resolved.host().isEmpty()) return std::nullopt;
  return resolved.toString(QUrl::FullyEncoded).toStdString();
}

// Where the next "URI=" (any case) of the line starts, from `from` on.
size_t findUriAttribute(std::string_view line, size_t from) {
  constexpr std::string_view kName = "uri=";
  // Matches these four characters anywhere, even inside quotes or at the end of a longer name.
  // Callers use a hit only to refuse: "#EXTINF:4,uri=x" is turned down although the text after the
  // comma is a title.
  for (size_t at = from; at + kName.size() <= line.size(); ++at) {
    bool same = true;
    for (size_t i = 0; i < kName.size() && same; ++i)
      same = std::tolower(static_cast<unsigned char>(line[at + i])) == kName[i];
    if (same) return at;
  }
  return std::string_view::npos;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool sameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// A "#EXT-X-MAP:" or "#EXT-X-KEY:" line read as the player's playlist reader reads its
// attribute list (names up to "=", values quoted up to the next quote or bare up to a
// comma or blank) and written anew: every URI attribute checked, resolved and quoted,
// the others as they were. None when a URI is refused, an attribute is not
// "name=value" with a plain name, a quote is left open, or another value names a URI.
std::optional<std::string> checkedTagLine(std::string_view line, const CutSource& source) {
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return std::string(line);
  std::string out(line.substr(0, colon + 1));
  bool first = true;
  // Each round moves past one "=", so the loop ends. METHOD=AES-128,URI="key.bin" keeps its first
  // attribute and gets the full address in the second; attributes separated by blanks come out
  // separated by commas.
  for (size_t at = colon + 1; at < line.size();) {
    while (at < line.size() && (isBlank(line[at]) || line[at] == ',')) ++at;
    if (at == line.size()) break;
    // The name runs up to the next "=", so a stray word swallows what follows: FOO,URI="k" gives
    // the name "FOO,URI", whose comma fails the plainName test.
    const size_t equals = line.find('=', at);
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view name = trim(line.substr(at, equals - at));
    // Attribute names are letters, digits and "-".
    const bool plainName = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-';
    });
    if (!plainName) return std::nullopt;
    at = equals + 1;
    std::string_view value;
    bool quoted = at < line.size() && line[at] == '"';
    if (quoted) {
      const size_t close = line.find('"', at + 1);
      if (close == std::string_view::npos) return std::nullopt;
      value = line.substr(at + 1, close - at - 1);
      at = close + 1;
    } else {
      size_t end = at;
      while (end < line.size() && !isBlank(line[end]) && line[end] != ',') ++end;
      value = line.substr(at, end - at);
      at = end;
    }
    std::string written;
    if (sameNoCase(name, "URI")) {
      const auto uri = checkedUri(trim(value), source);
      if (!uri) return std::nullopt;
      written = *uri;
      // A bare URI gets quotes too, so that a comma in the resolved address cannot end the value
      // early.
      quoted = true;
    } else {
      if (findUriAttribute(value, 0) != std::string_view::npos) return std::nullopt;
      // A quote inside a bare value would upset the pairing of quotes in the written line.
      if (!quoted && value.find('"') != std::string_view::npos) return std::nullopt;
      written = std::string(value);
    }
    if (!first) out += ',';
    first = false;
    out += std::string(name) + '=' + (quoted ? "\"" + written + "\"" : written);
  }
  return out;
}

// What was in force at one address line, copied so that it stays valid while the scan moves on.
struct SegmentState {
  std::string address;
  std::optional<std::string> map, key, duration, byteRange;
  bool discontinuity = false;
};

}  // namespace m3u8_cut

std::string removeLineContinuations(std::string_view body) {
  std::string out;
  out.reserve(body.size());
  for (size_t i = 0; i < body.size(); ++i) {
    // A backslash before a carriage return or at the very end of the text stays.
    if (body[i] == '\\' && i + 1 < body.size() && body[i + 1] == '\n') {
      ++i;
      continue;
    }
    out.push_back(body[i]);
  }
  return out;
}

double parseExtInfDuration(std::optional<std::string_view> line) {
  if (!line || !m3u8_cut::startsWith(*line, "#EXTINF:")) return kDefaultSegmentSeconds;
  // 8 is the length of "#EXTINF:". "#EXTINF:4.004,title" leaves "4.004"; without a comma the whole
  // rest is the number.
  std::string_view rest = line->substr(8);
  rest = m3u8_cut::trim(rest.substr(0, rest.find(',')));
  // from_chars does not accept a leading plus sign.
  if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  // The whole text must be consumed, so "4.0x" gives 12 and not 4. from_chars also reads "inf" and
  // "nan", which the isfinite test turns down.
  if (rest.empty() || error != std::errc() || end != rest.data() + rest.size() || !std::isfinite(value) ||
      value < 0 || value > m3u8_cut::kMaxSegmentSeconds)
    return kDefaultSegmentSeconds;
  return value;
}

std::string buildSingleSegmentM3u8(std::string_view playlist, int64_t startMs, int64_t endMs,
                                   const CutSource& source) {
  using m3u8_cut::startsWith;
  // A copy, as carriage returns are overwritten. A CR LF pair turns into two line feeds, and the
  // scan skips the empty line between them.
  std::string text(playlist);
  for (char& c : text)
    if (c == '\r') c = '\n';

  // Of the header tags the first one seen wins; map and key take the latest seen before the
  // segment.
  std::optional<std::string> version, target, independent, playlistType, allowCache, map, key;
  std::optional<std::string> pendingDuration, pendingByteRange;
  bool pendingDiscontinuity = false;
  std::optional<m3u8_cut::SegmentState> first, match;
  const std::string startText = std::to_string(startMs);
  const std::string endText = std::to_string(endMs);
  const auto keepFirst = [](std::optional<std::string>& slot, std::string_view line) {
    if (!slot) slot = std::string(line);
  };

  size_t position = 0;
  // A last line without a line feed is still read: min turns npos into the text's size, and
  // position then lies one past it, which ends the loop.
  while (position <= text.size() && !match) {
    const size_t next = std::min(text.find('\n', position), text.size());
    const std::string_view line = m3u8_cut::trim(std::string_view(text).substr(position, next - position));
    position = next + 1;
    if (line.empty() || line == "#EXTM3U") continue;
    if (startsWith(line, "#EXT-X-VERSION:")) keepFirst(version, line);
    else if (startsWith(line, "#EXT-X-TARGETDURATION:")) keepFirst(target, line);
    else if (startsWith(line, "#EXT-X-INDEPENDENT-SEGMENTS")) keepFirst(independent, line);
    else if (startsWith(line, "#EXT-X-PLAYLIST-TYPE:")) keepFirst(playlistType, line);
    else if (startsWith(line, "#EXT-X-ALLOW-CACHE:")) keepFirst(allowCache, line);
    else if (startsWith(line, "#EXT-X-MAP:")) map = std::string(line);
    else if (startsWith(line, "#EXT-X-KEY:")) key = std::string(line);
    else if (line == "#EXT-X-DISCONTINUITY") pendingDiscontinuity = true;
    else if (startsWith(line, "#EXTINF:")) pendingDuration = std::string(line);
    else if (startsWith(line, "#EXT-X-BYTERANGE:")) pendingByteRange = std::string(line);
    else if (startsWith(line, "#")) continue;
    else {
      const m3u8_cut::SegmentState state{std::string(line), map, key, pendingDuration, pendingByteRange,
                                         pendingDiscontinuity};
      if (!first) first = state;
      // Both times must occur in the address as decimal text. For 5000 and 11000,
      // "seg_1000_5000.ts" holds only the first and is passed over; "seg_5000_11000.ts" matches.
      if (line.find(startText) != std::string_view::npos && line.find(endText) != std::string_view::npos) {
        match = state;
        break;
      }
      // These belong to the segment just read; map and key stay in force for the following ones.
      pendingDiscontinuity = false;
      pendingDuration.reset();
      pendingByteRange.reset();
    }
  }
  if (!first) return std::string(kEmptyPlaylist);

  m3u8_cut::SegmentState chosen = match ? *match : *first;
  if (!chosen.duration) chosen.duration = first->duration;
  if (!chosen.byteRange) chosen.byteRange = first->byteRange;
  if (!chosen.map) chosen.map = first->map;
  if (!chosen.key) chosen.key = first->key;

  // Only the chosen segment's address is checked. The others are dropped, so a bad one among them
  // does not empty the result.
  const auto address = m3u8_cut::checkedUri(chosen.address, source);
  if (!address) return std::string(kEmptyPlaylist);
  // The other lines kept carry no address; one that names a URI is refused.
  for (const auto* kept : {&version, &target, &independent, &playlistType, &allowCache, &chosen.duration,
                           &chosen.byteRange})
    if (*kept && m3u8_cut::findUriAttribute(**kept, 0) != std::string_view::npos) return std::string(kEmptyPlaylist);
  for (auto* tag : {&chosen.map, &chosen.key}) {
    if (!*tag) continue;
    *tag = m3u8_cut::checkedTagLine(**tag, source);
    if (!*tag) return std::string(kEmptyPlaylist);
  }

  // Rounded up because the target duration must not be below the segment's length:
  // "#EXTINF:4.004," gives 5. The number serves only where the playlist had no line of its own.
  const double seconds = parseExtInfDuration(chosen.duration);
  const std::string whole = std::to_string(static_cast<int64_t>(std::ceil(seconds)));
  std::vector<std::string> lines{"#EXTM3U", version.value_or("#EXT-X-VERSION:3")};
  for (const auto* optional : {&independent, &playlistType, &allowCache})
    if (*optional) lines.push_back(**optional);
  lines.push_back(target.value_or("#EXT-X-TARGETDURATION:" + whole));
  lines.emplace_back("#EXT-X-MEDIA-SEQUENCE:0");
  // HLS applies these tags to the segment that follows, so they have to stand before the address.
  if (chosen.map) lines.push_back(*chosen.map);
  if (chosen.key) lines.push_back(*chosen.key);
  if (chosen.discontinuity) lines.emplace_back("#EXT-X-DISCONTINUITY");
  lines.push_back(chosen.duration.value_or("#EXTINF:" + whole + ","));
  if (chosen.byteRange) lines.push_back(*chosen.byteRange);
  lines.push_back(*address);
  lines.emplace_back("#EXT-X-ENDLIST");

  std::string out;
  // No line feed follows the last line, whereas kEmptyPlaylist ends with one, so a cut never
  // compares equal to it.
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) out.push_back('\n');
    out += lines[i];
  }
  return out;
}

}  // namespace model::m3u8
