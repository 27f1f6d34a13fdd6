/*
 * Converts the structure webrtcbin answers a statistics request with into a flat list of reports
 * with W3C-style names. statsReportsOf turns each nested structure into one report through
 * reportOf, which renames the fields and converts their values. A second pass then gives inbound
 * RTP reports that lack a kind the one derived from their codec report. It works on the reply
 * alone and keeps nothing between calls.
 */
#include "stats_reports.h"

#include <gst/webrtc/webrtc.h>

#include <array>
#include <cctype>

namespace rtc::detail {

namespace {

// The order is that of GstWebRTCStatsType, which starts at 1, so reportOf subtracts one: inbound
// RTP is 2 and finds index 1. Entries must not be sorted or removed.
constexpr std::array<const char*, 14> kTypeNames{"codec",
                                                 "inbound-rtp",
                                                 "outbound-rtp",
                                                 "remote-inbound-rtp",
                                                 "remote-outbound-rtp",
                                                 "csrc",
                                                 "peer-connection",
                                                 "data-channel",
                                                 "stream",
                                                 "transport",
                                                 "candidate-pair",
                                                 "local-candidate",
                                                 "remote-candidate",
                                                 "certificate"};

// Drops each dash or underscore and raises the letter after it: "clock-rate" becomes "clockRate".
// Capitals already there are kept.
std::string camelCase(const char* name) {
  std::string out;
  bool upper = false;
  for (const char* c = name; *c != '\0'; ++c) {
    if (*c == '-' || *c == '_') {
      upper = true;
      continue;
    }
    out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
    upper = false;
  }
  return out;
}

std::optional<StatsValue> valueOf(const GValue* value) {
  // Compares the exact type, so enums, nested structures and other types reach the default and are
  // left out of the report. All integer widths become int64_t, so a reader has one integer type to
  // test for.
  switch (G_VALUE_TYPE(value)) {
    case G_TYPE_BOOLEAN:
      return StatsValue(g_value_get_boolean(value) != FALSE);
    case G_TYPE_INT:
      return StatsValue(static_cast<int64_t>(g_value_get_int(value)));
    case G_TYPE_UINT:
      return StatsValue(static_cast<int64_t>(g_value_get_uint(value)));
    case G_TYPE_INT64:
      return StatsValue(static_cast<int64_t>(g_value_get_int64(value)));
    case G_TYPE_UINT64:
      return StatsValue(static_cast<int64_t>(g_value_get_uint64(value)));
    case G_TYPE_DOUBLE:
      return StatsValue(g_value_get_double(value));
    case G_TYPE_FLOAT:
      return StatsValue(static_cast<double>(g_value_get_float(value)));
    case G_TYPE_STRING: {
      const gchar* text = g_value_get_string(value);
      return StatsValue(std::string(text != nullptr ? text : ""));
    }
    default:
      return std::nullopt;
  }
}

StatsReport reportOf(const GstStructure* structure) {
  StatsReport report;
  GstWebRTCStatsType type = GST_WEBRTC_STATS_CODEC;
  // A missing type, or one outside the table, leaves report.type empty; the report itself is still
  // delivered.
  if (gst_structure_get_enum(structure, "type", GST_TYPE_WEBRTC_STATS_TYPE, reinterpret_cast<gint*>(&type)) &&
      type >= 1 && static_cast<size_t>(type) <= kTypeNames.size()) {
    report.type = kTypeNames[static_cast<size_t>(type) - 1];
  }
  const gchar* id = gst_structure_get_string(structure, "id");
  // Without an id field the structure's own name serves as the id.
  report.id = id != nullptr ? id : gst_structure_get_name(structure);
  const gint fields = gst_structure_n_fields(structure);
  for (gint i = 0; i < fields; ++i) {
    const gchar* name = gst_structure_nth_field_name(structure, static_cast<guint>(i));
    if (g_strcmp0(name, "type") == 0 || g_strcmp0(name, "id") == 0) continue;
    if (auto value = valueOf(gst_structure_get_value(structure, name))) {
      // emplace keeps the first value if two field names turn into the same camel-case name.
      report.values.emplace(camelCase(name), std::move(*value));
    }
  }
  return report;
}

// Null both for a missing key and for a value that is not text. The pointer leads into the report
// and must not outlive it.
const std::string* textOf(const StatsReport& report, const char* key) {
  const auto it = report.values.find(key);
  return it == report.values.end() ? nullptr : std::get_if<std::string>(&it->second);
}

// "audio" or "video" from a codec report: its MIME type, else its clock rate.
std::string kindOfCodec(const StatsReport& codec) {
  if (const std::string* mime = textOf(codec, "mimeType")) {
    if (mime->rfind("video/", 0) == 0) return "video";
    if (mime->rfind("audio/", 0) == 0) return "audio";
  }
  const auto rate = codec.values.find("clockRate");
  if (rate != codec.values.end()) {
    // Relies on RTP video using a 90000 Hz clock: 90000 gives "video", and another rate, such as
    // 48000 for Opus, gives "audio".
    if (const auto* hz = std::get_if<int64_t>(&rate->second)) return *hz == 90000 ? "video" : "audio";
  }
  return {};
}

}  // namespace

std::vector<StatsReport> statsReportsOf(const GstStructure* reply) {
  std::vector<StatsReport> reports;
  if (reply == nullptr) return reports;
  const gint fields = gst_structure_n_fields(reply);
  for (gint i = 0; i < fields; ++i) {
    const GValue* value = gst_structure_get_value(reply, gst_structure_nth_field_name(reply, static_cast<guint>(i)));
    // Fields of the reply that are not structures carry no report and are skipped.
    if (G_VALUE_TYPE(value) != GST_TYPE_STRUCTURE) continue;
    reports.push_back(reportOf(gst_value_get_structure(value)));
  }
  // Needs a pass of its own, because a codec report may come after the inbound report that names
  // it.
  for (StatsReport& report : reports) {
    // A kind that webrtcbin already gave is left as it is.
    if (report.type != "inbound-rtp" || report.values.contains("kind")) continue;
    const std::string* codecId = textOf(report, "codecId");
    if (codecId == nullptr) continue;
    for (const StatsReport& codec : reports) {
      if (codec.type != "codec" || codec.id != *codecId) continue;
      const std::string kind = kindOfCodec(codec);
      // If the codec tells neither MIME type nor clock rate, the report stays without a kind
      // rather than getting an empty one. The search ends at the first codec with this id in
      // either case.
      if (!kind.empty()) report.values.emplace("kind", kind);
      break;
    }
  }
  return reports;
}

}  // namespace rtc::detail
