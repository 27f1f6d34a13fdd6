/*
 * Sends every registered request through the same steps: parse, log, delay, answer with a set
 * failure if there is one, and only otherwise call the handler. wrap builds these steps around a
 * handler, and post, get, del and fallback register the result. The wrapped handlers refer to the
 * state and the log, so both must outlive the server's use of them. The functions after them write
 * JSON answers and read loosely typed request values without throwing on a missing member.
 */
#include "routes.h"

#include <httplib.h>

#include <charconv>
#include <chrono>
#include <thread>

#include "sim/common/json_lines_log.h"

namespace cloudsim {

Routes::Routes(httplib::Server& server, CloudState& state, sim::JsonLinesLog& log)
    : server_(server), state_(state), log_(log) {}

std::function<void(const httplib::Request&, httplib::Response&)> Routes::wrap(Handler handler) {
  // Routes only registers: the handlers keep the state and the log, not this object.
  return [&state = state_, &log = log_, handler = std::move(handler)](const httplib::Request& request,
                                                                      httplib::Response& response) {
    Json body = Json::parse(request.body, nullptr, false);
    // A body that is not JSON becomes null, so the log entry below gets its raw text instead.
    if (body.is_discarded()) body = nullptr;
    Json headers = Json::object();
    // A name that occurs more than once keeps its last value, here and in the query.
    for (const auto& [name, value] : request.headers) headers[name] = value;
    Json query = Json::object();
    for (const auto& [name, value] : request.params) query[name] = value;
    Json entry = {{"method", request.method},
                  {"path", request.path},
                  {"host", request.get_header_value("Host")},
                  {"query", query},
                  {"headers", headers},
                  {"body", body.is_null() ? Json(request.body) : body}};
    // Uploads are logged by their parts: names, file names and sizes.
    if (request.is_multipart_form_data()) {
      entry["body"] = "";
      entry["parts"] = Json::array();
      for (const auto& [name, part] : request.files)
        entry["parts"].push_back(Json{{"name", name}, {"filename", part.filename}, {"size", part.content.size()}});
    }
    // Logged before the delay and the set failures, so requests that never reach a handler appear
    // in the log too.
    log.write(entry);
    if (const int delay = state.delayMs(request.path); delay > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    // A failing host goes before an answer set for the path, and in both cases the handler does
    // not run.
    if (const auto failure = state.hostFailure(request.get_header_value("Host")))
      return answer(response, *failure, Json{{"code", *failure}, {"msg", "host failing"}});
    if (const auto forced = state.forcedAnswer(request.path)) return answer(response, forced->status, forced->body);
    // Handlers read members only: anything but an object reads as an empty one.
    if (handler) handler(request, response, body.is_object() ? body : Json::object());
  };
}

void Routes::post(const std::string& path, Handler handler) { server_.Post(path, wrap(std::move(handler))); }

void Routes::get(const std::string& path, Handler handler) { server_.Get(path, wrap(std::move(handler))); }

void Routes::del(const std::string& path, Handler handler) { server_.Delete(path, wrap(std::move(handler))); }

// Must be called after all other routes are registered: httplib takes the first pattern that
// matches, and this one matches every path.
void Routes::fallback() {
  const auto notFound = wrap([](const httplib::Request&, httplib::Response& response, const Json&) {
    answer(response, 404, Json{{"code", 404}, {"msg", "no such endpoint"}});
  });
  server_.Get(".*", notFound);
  server_.Post(".*", notFound);
  server_.Put(".*", notFound);
  server_.Delete(".*", notFound);
}

const Json kTokenInvalid = {{"code", 401}, {"msg", "token invalid"}};

void answer(httplib::Response& response, int status, const Json& body) {
  response.status = status;
  // Bytes that are not valid UTF-8 are replaced, where a plain dump would throw.
  response.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json;charset=UTF-8");
}

// Only client_type is compared; the other headers just have to be present, even if empty.
bool hasClientHeaders(const httplib::Request& request) {
  return request.get_header_value("client_type") == "3" && request.has_header("client_version") &&
         request.has_header("oemid") && request.has_header("country_code");
}

// The whole text must be one number that fits: "-12" gives -12, while "12a", " 12", "+12", an
// empty text and an overflowing number give nothing.
std::optional<int64_t> integerText(const std::string& text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// Accepts 7 and "7" alike, but not 7.0 or true.
std::optional<int64_t> integerOf(const Json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  const auto found = object.find(key);
  if (found == object.end()) return std::nullopt;
  if (found->is_number_integer()) return found->get<int64_t>();
  if (found->is_string()) return integerText(found->get<std::string>());
  return std::nullopt;
}

int64_t nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// A missing member, one that is not a string and an empty string all give the same empty result.
std::string textOf(const Json& object, const char* key) {
  if (!object.is_object()) return {};
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace cloudsim
