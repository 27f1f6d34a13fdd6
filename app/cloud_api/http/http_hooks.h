// Process-wide hooks that every request of every client passes: a request hook before
// the client's interceptors see the request, a response hook for every accepted
// answer after the last interceptor (an answer of the response cache included) and an
// error hook for every failure after the interceptors (an answer with a status the
// client does not accept is one, carrying that answer). The client-policy service
// installs them. They see, and must not stop, the traffic: an exception thrown inside
// one is caught and logged, never reaching the request. UI thread only.
#pragma once

#include <functional>

#include "cloud_api/http/http_types.h"

namespace cloud_api::http {

using RequestHook = std::function<void(RequestOptions&)>;
using ResponseHook = std::function<void(const HttpResponse&)>;
using ErrorHook = std::function<void(const HttpError&)>;

struct HttpHookSet {
  RequestHook onRequest;    // may add headers
  ResponseHook onResponse;  // every accepted answer, of the server or of a cache
  ErrorHook onError;        // every error, with the server's answer when there was one
};

// Adds a set of hooks (empty members are skipped); returns an id for removeHooks.
int addHooks(HttpHookSet hooks);
void removeHooks(int id);

// Run by the client.
void runRequestHooks(RequestOptions& request);
void runResponseHooks(const HttpResponse& response);
void runErrorHooks(const HttpError& error);

}  // namespace cloud_api::http
