/*
 * Keeps the process's hook sets in one map and runs them for each request event. Ids only grow and
 * the map is ordered by id, so sets run in the order they were added, each inside its own try
 * block: one that throws does not keep the later ones from running.
 */
#include "cloud_api/http/http_hooks.h"

#include <exception>
#include <map>

#include "logging/kq_log.h"

namespace cloud_api::http {

namespace {

std::map<int, HttpHookSet>& hookTable() {
  static std::map<int, HttpHookSet> table;
  return table;
}

// Calls `call` for every hook set, keeping exceptions inside.
template <typename Call>
void forEachHook(Call call) {
  // Because the loop walks a copy, a set removed during a run is still called in that run, and one
  // added waits for the next.
  const auto table = hookTable();  // a hook may add or remove hooks
  for (const auto& [id, hooks] : table) {
    try {
      call(hooks);
    } catch (const std::exception& error) {
      KQLog::warn(std::string("HTTP hook failed: ") + error.what(), "API");
    } catch (...) {
      KQLog::warn("HTTP hook failed", "API");
    }
  }
}

}  // namespace

int addHooks(HttpHookSet hooks) {
  static int nextId = 1;
  const int id = nextId++;
  // Ids are not reused, so a stale id cannot remove a later set.
  hookTable().emplace(id, std::move(hooks));
  return id;
}

void removeHooks(int id) { hookTable().erase(id); }

void runRequestHooks(RequestOptions& request) {
  forEachHook([&](const HttpHookSet& hooks) {
    if (hooks.onRequest) hooks.onRequest(request);
  });
}

void runResponseHooks(const HttpResponse& response) {
  forEachHook([&](const HttpHookSet& hooks) {
    if (hooks.onResponse) hooks.onResponse(response);
  });
}

void runErrorHooks(const HttpError& error) {
  forEachHook([&](const HttpHookSet& hooks) {
    if (hooks.onError) hooks.onError(error);
  });
}

}  // namespace cloud_api::http
