// Cloud recordings and AI results: the device's cloud area under "/cloudarea" (the
// "url" that "/D004/area/show" names; "licenseKey" and "api-version" checked), the
// cloud service state, the AOV cloud ("/d020"), the unite cloud ("/UCS"), alarm
// pictures and files ("/push"), AI results and the bird-detection service under
// "/birdai". Answers come from the devices' `cloud` blocks.
#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

#include "routes.h"
#include "routes_user.h"

namespace cloudsim {

namespace {

// Reads a member without throwing. The fallback stands in for a missing key and for a parent that
// is no object, so nested calls work on a null cloud block: the "channels" of a missing "ucs" come
// out as []. A key that is present with null gives null, not the fallback. The result is a copy,
// so changing it does not touch the source.
Json member(const Json& object, const char* key, Json fallback) {
  if (!object.is_object()) return fallback;
  const auto found = object.find(key);
  return found == object.end() ? fallback : *found;
}

bool digits(const std::string& text) {
  // The empty test is needed because all_of is true for an empty range. Signs, spaces and decimal
  // points fail, so "-5" and "1.5" are refused; the length has no limit.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The device's cloud area, when the licence key (and the API version, when asked) fit.
std::optional<Json> cloudArea(const CloudState& state, const httplib::Request& request, httplib::Response& response,
                              const Json& body, bool needsVersion) {
  // Checked before the device is looked up, so a wrong version is 400 even for an unknown device.
  if (needsVersion && request.get_header_value("api-version") != "2") {
    answer(response, 400, Json{{"code", 400}, {"msg", "api-version"}});
    return std::nullopt;
  }
  // The device is found by the body's "uid" alone and no user session is asked for: on these
  // routes the licence key takes its place.
  const auto device = state.device(textOf(body, "uid"));
  const Json cloud = device ? cloudOf(*device) : Json();
  // An unknown device leaves `cloud` null and so fails the object test. An empty key is refused
  // before the comparison, because it would otherwise equal the key of a block that has none.
  // These cases share one 403 answer.
  if (!cloud.is_object() || textOf(body, "licenseKey").empty() || textOf(body, "licenseKey") != textOf(cloud, "licenseKey")) {
    answer(response, 403, Json{{"code", 403}, {"msg", "licenseKey invalid"}});
    return std::nullopt;
  }
  return cloud;
}

// Keys asked for at once, at most.
constexpr size_t kMaxFileUrlKeys = 64;

// Every segment key of the device's groups ("days" and "relativeDays").
std::set<std::string> listedSegmentKeys(const Json& cloud) {
  // A set, so a key listed in several groups counts once and the file route can look keys up
  // quickly.
  std::set<std::string> keys;
  const auto addGroups = [&keys](const Json& groups) {
    if (!groups.is_array()) return;
    for (const Json& group : groups)
      for (const Json& segment : member(group, "original", Json::array()))
        if (segment.is_object() && segment.contains("key") && segment["key"].is_string())
          keys.insert(segment["key"].get<std::string>());
  };
  // Kept in a variable on purpose: items() refers to the object it is called on, so looping over
  // the items of a temporary would read a destroyed object.
  const Json days = member(cloud, "days", Json::object());
  if (days.is_object())
    for (const auto& [date, groups] : days.items()) addGroups(groups);
  // Here the loop itself keeps the returned array alive, so no variable is needed.
  for (const Json& day : member(cloud, "relativeDays", Json::array())) addGroups(member(day, "groups", Json::array()));
  return keys;
}

// A token that changes with the name and the expiry (what a signed address looks like).
std::string signatureOf(const std::string& text) {
  uint64_t hash = 1469598103934665603ull;
  // Each byte is mixed in with an exclusive or and then a multiplication, so the order of the
  // bytes matters. The product may overflow: unsigned arithmetic wraps by definition, which keeps
  // the result the same on each run.
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  // Sixteen hex digits and the terminating zero. The format pads with zeros, so the text is 16
  // characters long even for a small value.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return hex;
}

using CloudHandler = std::function<void(const httplib::Request&, httplib::Response&, const Json& body, const Json& cloud)>;

// Registers a POST under "/cloudarea" whose handler runs only when cloudArea gave a block, so
// `cloud` is an object in these handlers. The version flag and the handler are captured by value
// because they are used after this function has returned.
void areaRoute(Routes& routes, const std::string& path, bool needsVersion, CloudHandler handle) {
  CloudState& state = routes.state();
  routes.post("/cloudarea" + path, [&state, needsVersion, handle](const httplib::Request& request,
                                                                  httplib::Response& response, const Json& body) {
    if (const auto cloud = cloudArea(state, request, response, body, needsVersion)) handle(request, response, body, *cloud);
  });
}

// A route on a device of the user (by `key` of the body or query) with its cloud block.
void deviceRoute(Routes& routes, const std::string& path, bool get, const char* key, CloudHandler handle) {
  // `key` is kept as a bare pointer, so it must point to text that lives as long as the route; the
  // callers pass string literals. Unlike in areaRoute the cloud block is not checked, so a handler
  // must cope with one that is not an object.
  auto run = [key, handle](CloudState& state, const Account& account, const httplib::Request& request,
                           httplib::Response& response, const Json& body) {
    // ownDevice is given the response and answers a refusal itself, so there is no other branch
    // here.
    if (const auto device = ownDevice(state, account, body, key, response)) handle(request, response, body, cloudOf(*device));
  };
  if (get)
    userGet(routes, path, run);
  else
    userPost(routes, path, run);
}

}  // namespace

void addCloudStorageRoutes(Routes& routes) {
  // The device's cloud area.
  areaRoute(routes, "/D004/group/show", true, [](const auto&, auto& response, const Json& body, const Json& cloud) {
    // Only the length of the date is tested, as in "2026-12-17". A text of ten characters that
    // names no known day passes and gets an empty list.
    if (textOf(body, "date").size() != 10 || textOf(body, "timeZone").empty())
      return answer(response, 400, Json{{"code", 400}});
    // "days" by date, or "relativeDays": [{"days_ago", "groups"}] counted from the start.
    Json groups = member(member(cloud, "days", Json::object()), textOf(body, "date").c_str(), Json());
    // Looked at only while nothing is found: an entry in "days" wins over a relative one of the
    // same date, and of two relative entries for one date the first that has groups wins. An entry
    // without "days_ago" counts as 0 days ago.
    for (const Json& day : member(cloud, "relativeDays", Json::array()))
      if (groups.is_null() && day.is_object() && relativeDate(integerOf(day, "days_ago").value_or(0)) == textOf(body, "date"))
        groups = member(day, "groups", Json::array());
    // A day without recordings is an empty array, not null and not an error.
    answer(response, 200, groups.is_null() ? Json::array() : groups);
  });
  areaRoute(routes, "/D004/summary/show", false, [](const auto&, auto& response, const Json&, const Json& cloud) {
    // The fixture's "summary", and the groups of each of its "relativeDays" counted.
    Json summary = member(cloud, "summary", Json::object());
    // A summary of another kind is replaced, since setting a date on an array or a text below
    // would throw.
    if (!summary.is_object()) summary = Json::object();
    for (const Json& day : member(cloud, "relativeDays", Json::array())) {
      if (!day.is_object()) continue;
      const Json groups = member(day, "groups", Json::array());
      // A day without groups gets no entry, not a 0. A counted day replaces the figure the
      // fixture's summary gives for the same date: two groups store 2.
      if (groups.is_array() && !groups.empty())
        summary[relativeDate(integerOf(day, "days_ago").value_or(0))] = groups.size();
    }
    answer(response, 200, summary);
  });
  areaRoute(routes, "/D004/file/url", true, [&state = routes.state()](const auto& request, auto& response,
                                                                     const Json& body, const Json& cloud) {
    // Only keys the device's groups list have a file: a recording of that name when the
    // fixture has one, else a file of the file folder; the address is signed for an hour.
    const Json keys = member(body, "time", Json::array());
    // 64 keys pass and 65 are refused. A body without "time" counts as an empty list and gets an
    // empty answer.
    if (!keys.is_array() || keys.size() > kMaxFileUrlKeys)
      return answer(response, 400, Json{{"code", 400}, {"msg", "time"}});
    const std::set<std::string> listed = listedSegmentKeys(cloud);
    const Json recordings = state.fixture().value("recordings", Json::object());
    // Made once, because the same text appears in the address and goes into the token; two
    // readings of the clock could differ by a second.
    const std::string expiry = std::to_string(nowSeconds() + 3600);
    Json files = Json::array();
    for (const auto& key : keys) {
      // The type is tested before the text is read, since get would throw on a number. Unlisted
      // keys are skipped silently, so the answer can be shorter than the request and must be
      // matched by "key", not by position. A key asked for twice is answered twice.
      if (!key.is_string() || !listed.count(key.get<std::string>())) continue;
      const std::string name = key.get<std::string>();
      const bool recording = recordings.is_object() && recordings.contains(name);
      // With the expiry 4600, a recording "a1" gives the host's address followed by
      // "/recordings/a1?e=4600&token=" and 16 hex digits; if the fixture has no such recording,
      // "/files/" takes the place of "/recordings/".
      files.push_back(Json{{"key", name},
                           {"url", hostUrl(request) + (recording ? "/recordings/" : "/files/") + name + "?e=" + expiry +
                                       "&token=" + signatureOf(name + expiry)}});
    }
    answer(response, 200, files);
  });
  areaRoute(routes, "/D004/cover", true, [](const auto&, auto& response, const Json& body, const Json&) {
    const std::string url = textOf(body, "url");
    // Cuts the address at the first "?e" and appends a fresh expiry. At second 1000,
    // "a.jpg?e=50&token=x" becomes "a.jpg?e=4600", so the old token is dropped. When "?e" is not
    // found, substr keeps the whole text.
    answer(response, 200, Json{{"url", url.substr(0, url.find("?e")) + "?e=" + std::to_string(nowSeconds() + 3600)}});
  });

  // Cloud service state.
  deviceRoute(routes, "/D004/isSupport", false, "did", [](const auto&, auto& response, const Json&, const Json& cloud) {
    // A device without a cloud block is a normal case here and answers false, not an error.
    answer(response, 200, Json{{"isSupport", cloud.is_object()}, {"area", "cn"}});
  });
  deviceRoute(routes, "/D004/info", false, "uid", [](const auto&, auto& response, const Json&, const Json& cloud) {
    answer(response, 200, member(cloud, "info", Json::object()));
  });
  // Cloud recording on ("1") or off ("0"): the device's cloud record reports it afterwards.
  userPost(routes, "/D004/pause", [](CloudState& state, const Account& account, const auto&, auto& response,
                                     const Json& body) {
    // This route changes the state, so it goes through userPost and looks the device up itself:
    // deviceRoute would hand on only the cloud block, not the state or the did.
    const auto device = ownDevice(state, account, body, "uid", response);
    if (!device) return;
    const std::string action = textOf(body, "action");
    // Other values are refused before the comparison below, which would otherwise take them for
    // "off".
    if (action != "0" && action != "1") return answer(response, 400, Json{{"code", 400}});
    // The state reports false when it could not set the switch; the client then gets 404 and no
    // success.
    if (!state.setCloudActivation(device->did, action == "1")) return answer(response, 404, Json{{"code", 404}});
    answer(response, 200, Json{{"code", 200}});
  });
  deviceRoute(routes, "/D015/status/show", false, "did", [](const auto&, auto& response, const Json&, const Json& cloud) {
    // The date is a constant and is sent even when "isOpen" is false, so "isOpen" is the member
    // that tells the two cases apart.
    answer(response, 200, Json{{"isOpen", cloud.is_object()}, {"info", {{"expirationTime", "2027-12-31"}}}});
  });
  deviceRoute(routes, "/D015/cycle/list", false, "did", [](const auto&, auto& response, const Json&, const Json& cloud) {
    answer(response, 200, Json{{"result", member(cloud, "packages", Json::array())}});
  });
  deviceRoute(routes, "/d020/info", false, "did", [](const auto&, auto& response, const Json&, const Json& cloud) {
    // As above, "info" is the same for each device; only "isOpen" depends on the cloud block.
    answer(response, 200, Json{{"isOpen", cloud.is_object()}, {"info", {{"cycle", 7}, {"expirationTime", "2027-12-31 23:59:59"}}}});
  });

  // AOV cloud: times are JSON numbers of seconds.
  const auto aovTimes = [](const Json& body) {
    // Times sent as text are refused, in contrast to the unite cloud below. "cycle" has to be
    // present as an integer, although the handlers use only the start and the end.
    return body.contains("start") && body["start"].is_number_integer() && body.contains("end") &&
           body["end"].is_number_integer() && body.contains("cycle") && body["cycle"].is_number_integer();
  };
  deviceRoute(routes, "/d020/timeAxis/query", false, "did",
              [aovTimes](const auto&, auto& response, const Json& body, const Json& cloud) {
                if (!aovTimes(body)) return answer(response, 400, Json{{"code", 400}, {"msg", "times"}});
                // Only the records that start inside the asked range.
                const int64_t from = body["start"].get<int64_t>(), to = body["end"].get<int64_t>();
                // Both ends count: for 100 to 200, records that start at 100 or 200 are included
                // and one at 201 is not. A record that starts at 99 is left out even if it runs on
                // into the range.
                Json inRange = Json::array();
                for (const auto& item : member(member(cloud, "aov", Json::object()), "timeline", Json::array())) {
                  // An entry that is no object, or has no start, yields null here and is passed
                  // over by the integer test.
                  const Json start = member(item, "start", Json());
                  if (start.is_number_integer() && start.get<int64_t>() >= from && start.get<int64_t>() <= to)
                    inRange.push_back(item);
                }
                answer(response, 200, inRange);
              });
  // One file per channel record of the AOV timeline that starts in the asked range, by
  // the record's key (the start as text for a record without one).
  deviceRoute(routes, "/d020/file/url", false, "did",
              [aovTimes](const auto& request, auto& response, const Json& body, const Json& cloud) {
                if (!aovTimes(body)) return answer(response, 400, Json{{"code", 400}, {"msg", "times"}});
                // The same inclusive range as in "/d020/timeAxis/query", so equal times select the
                // same records in both answers. A start after the end selects nothing.
                const int64_t from = body["start"].get<int64_t>(), to = body["end"].get<int64_t>();
                Json files = Json::array();
                for (const auto& item : member(member(cloud, "aov", Json::object()), "timeline", Json::array())) {
                  const Json start = member(item, "start", Json());
                  if (!start.is_number_integer() || start.get<int64_t>() < from || start.get<int64_t>() > to) continue;
                  std::string key = textOf(item, "key");
                  // For a record that starts at 1700 and has no key, the key becomes "1700" and
                  // the file "/files/aov-1700.mp4".
                  if (key.empty()) key = std::to_string(start.get<int64_t>());
                  files.push_back(Json{{"key", key}, {"url", hostUrl(request) + "/files/aov-" + key + ".mp4"}});
                }
                answer(response, 200, files);
              });
  deviceRoute(routes, "/d020/summary/show", false, "did", [](const auto&, auto& response, const Json&, const Json& cloud) {
    answer(response, 200, member(member(cloud, "aov", Json::object()), "summary", Json::array()));
  });

  // Unite cloud: times are decimal texts of milliseconds.
  const auto ucsTimes = [](const Json& query) { return digits(textOf(query, "begin")) && digits(textOf(query, "end")); };
  deviceRoute(routes, "/UCS/video/timelines", true, "deviceid",
              [ucsTimes](const auto&, auto& response, const Json& query, const Json& cloud) {
                // Each time must consist of digits, but the range does not filter: the fixture's
                // channels are answered in full.
                if (!ucsTimes(query)) return answer(response, 400, Json{{"code", 400}, {"msg", "times"}});
                ok(response, Json{{"data", member(member(cloud, "ucs", Json::object()), "channels", Json::array())}});
              });
  deviceRoute(routes, "/UCS/video/summary", true, "deviceid", [](const auto&, auto& response, const Json&, const Json& cloud) {
    // The summary covers the whole device, so no times are asked for.
    ok(response, Json{{"data", member(member(cloud, "ucs", Json::object()), "summary", Json::array())}});
  });
  deviceRoute(routes, "/UCS/video/m3u8File", true, "deviceid",
              [ucsTimes](const auto& request, auto& response, const Json& query, const Json& cloud) {
                if (!ucsTimes(query)) return answer(response, 400, Json{{"code", 400}, {"msg", "times"}});
                // "{host}" in the playlist becomes this server's address (segment files).
                std::string playlist = member(member(cloud, "ucs", Json::object()), "playlist", "").get<std::string>();
                // Six is the length of "{host}". The search goes on from where the address was put
                // in, so further places on the same or later lines are replaced too. A playlist
                // line "{host}/files/s1.ts" thus becomes a full address on the host the request
                // reached.
                for (size_t at = playlist.find("{host}"); at != std::string::npos; at = playlist.find("{host}", at))
                  playlist.replace(at, 6, hostUrl(request));
                // The playlist is sent as plain text with the HLS media type instead of through ok
                // or answer, as a player expects the file itself and not a JSON envelope.
                response.status = 200;
                response.set_content(playlist, "application/vnd.apple.mpegurl");
              });
  deviceRoute(routes, "/UCS/cover", false, "deviceid", [](const auto& request, auto& response, const Json& body, const Json&) {
    // "channel" and every start are texts of digits, and the list is not empty.
    const Json begins = member(body, "begin", Json::array());
    // The order of the tests matters: each type is confirmed before its value is read, as get
    // throws on a mismatch. The list must be shown not to be empty because all_of accepts an empty
    // range.
    const bool texts = body.contains("channel") && body["channel"].is_string() && digits(body["channel"].get<std::string>()) &&
                       begins.is_array() && !begins.empty() &&
                       std::all_of(begins.begin(), begins.end(), [](const Json& b) { return b.is_string() && digits(b.get<std::string>()); });
    if (!texts) return answer(response, 400, Json{{"code", 400}, {"msg", "channel and begin are texts"}});
    // One address per start, in the order asked: ["100","200"] gives "cover-100.jpg" and
    // "cover-200.jpg". The channel is checked but does not enter the name.
    Json urls = Json::array();
    for (const auto& begin : begins)
      urls.push_back(Json{{"url", hostUrl(request) + "/files/cover-" + begin.get<std::string>() + ".jpg"}});
    ok(response, Json{{"data", urls}});
  });
  // One AOV recording's cover: every field of the query is checked.
  deviceRoute(routes, "/UCS/cover", true, "deviceid",
              [ucsTimes](const auto& request, auto& response, const Json& query, const Json&) {
                if (!ucsTimes(query)) return answer(response, 400, Json{{"code", 400}, {"msg", "times"}});
                // Stops at the first empty field and names it in "msg", so a request that lacks
                // both "name" and "bucket" hears of "name" only.
                for (const char* field : {"userid", "name", "provider", "bucket"})
                  if (textOf(query, field).empty()) return answer(response, 400, Json{{"code", 400}, {"msg", field}});
                if (!digits(textOf(query, "channel"))) return answer(response, 400, Json{{"code", 400}, {"msg", "channel"}});
                // Only "begin" enters the address, so the GET and the POST form name the same
                // picture for the same start.
                ok(response, Json{{"data", {{"url", hostUrl(request) + "/files/cover-" + textOf(query, "begin") + ".jpg"}}}});
              });
  deviceRoute(routes, "/UCS/video/getURL", true, "deviceid",
              [](const auto& request, auto& response, const Json& query, const Json&) {
                if (textOf(query, "fileType") != "ram") return answer(response, 400, Json{{"code", 400}});
                ok(response, Json{{"data", {{"url", hostUrl(request) + "/files/clip-" + textOf(query, "begin") + ".mp4"}}}});
              });

  // Alarm pictures and files.
  userPost(routes, "/push/D1/imgurl", [](auto&, const Account&, const auto& request, auto& response, const Json& body) {
    const std::string name = textOf(body, "filename");
    // The name becomes the last part of a "/files/" address, so a slash, which would add further
    // path parts, is refused along with an empty name.
    if (name.empty() || name.find('/') != std::string::npos)
      return answer(response, 400, Json{{"code", 400}, {"msg", "filename"}});
    answer(response, 200, Json{{"url", hostUrl(request) + "/files/" + name}});
  });
  userPost(routes, "/push/fileid", [](auto& state, const Account& account, const auto& request, auto& response, const Json& body) {
    if (textOf(body, "type") != "D009") return answer(response, 400, Json{{"code", 400}, {"msg", "type"}});
    Json files = Json::array();
    // The request names no device, so the user's devices are searched one after another for the
    // file id. The loop does not stop at a hit: if two devices hold the id, the later one's list
    // is answered. With no hit the answer is an empty array.
    for (const auto& device : state.deviceList(account.userid)) {
      const auto own = state.device(textOf(device, "did"));
      const Json known = own ? member(member(cloudOf(*own), "alarmFiles", Json::object()), textOf(body, "fileid").c_str(), Json())
                             : Json();
      // Only an array replaces the result; a device without the id yields null and leaves an
      // earlier find in place.
      if (known.is_array()) files = known;
    }
    // "{host}" in a file's texts becomes this server's address (files it serves).
    for (auto& file : files) {
      // Only objects have named members to rewrite; other entries are answered as they are.
      if (!file.is_object()) continue;
      for (auto it = file.begin(); it != file.end(); ++it) {
        // Only texts directly in the file's object are changed, not those nested deeper. The
        // fixture keeps its "{host}", because `files` is a copy, so a later request through
        // another address gets that address.
        if (!it->is_string()) continue;
        std::string text = *it;
        for (size_t at = text.find("{host}"); at != std::string::npos; at = text.find("{host}", at))
          text.replace(at, 6, hostUrl(request));
        *it = text;
      }
    }
    answer(response, 200, files);
  });

  // AI results (gateway).
  deviceRoute(routes, "/aiTransfer/find/aiResult", false, "did", [](const auto&, auto& response, const Json& body, const Json& cloud) {
    // Only this one transfer type is served; another value or a missing one is refused with 400.
    if (textOf(body, "aiTransferType") != "default") return answer(response, 400, Json{{"code", 400}});
    ok(response, Json{{"data", member(member(cloud, "ai", Json::object()), "aiResult", Json::array())}});
  });
  deviceRoute(routes, "/ai_100/log/find/V2", false, "did", [](const auto&, auto& response, const Json&, const Json& cloud) {
    // Reads "recognize" of the same "ai" block whose "aiResult" the previous route answers. A
    // device without the block gets an empty list.
    ok(response, Json{{"data", member(member(cloud, "ai", Json::object()), "recognize", Json::array())}});
  });

  // Bird-detection AI service.
  // The switch is kept: the status answer reports it afterwards.
  userPost(routes, "/birdai/D018/pause", [](CloudState& state, const Account& account, const auto&, auto& response,
                                            const Json& body) {
    const auto device = ownDevice(state, account, body, "did", response);
    if (!device) return;
    // The switch is a JSON boolean here, in contrast to the texts "0" and "1" of "/D004/pause".
    if (!body.contains("action") || !body["action"].is_boolean()) return answer(response, 400, Json{{"code", 400}});
    // As with the cloud switch, a false from the state means nothing was set and is answered 404.
    if (!state.setBirdAction(device->did, body["action"].get<bool>())) return answer(response, 404, Json{{"code", 404}});
    answer(response, 200, Json{{"code", 200}});
  });
  deviceRoute(routes, "/birdai/D018/status/show", false, "did", [](const auto&, auto& response, const Json&, const Json& cloud) {
    const Json bird = member(cloud, "bird", Json::object());
    // An empty "bird" object counts as closed: the answer is then "isOpen" false with "data" {}. A
    // device without the block gives the same, through the fallback above.
    answer(response, 200, Json{{"isOpen", bird.is_object() && !bird.empty()}, {"data", bird}});
  });
}

}  // namespace cloudsim
