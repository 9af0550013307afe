/*
 * Sends HTTP requests from the browser page through fetch(), which runs in JavaScript while the
 * program only looks at its progress. Start turns the request into header lines and passes it to
 * FetchStart, which files an entry under a new number and fills it in when the fetch settles. Send
 * sleeps tick by tick until FetchDone sees the entry done, while Begin just returns the number for
 * Poll. Both paths end in Take, which copies the entry's text out and deletes the entry.
 */
#include "platform/web/web_http_client.h"

#include <emscripten.h>

#include <strings.h>

#include <cstdlib>

#include "platform/web/web_shell.h"

namespace platform {

namespace {

// Requests in flight live in a JavaScript table by number; the program polls its entry.
// clang-format off
EM_JS(int, FetchStart, (const char* method, const char* path, const char* headerLines,
                       const char* body, int bodySize, int timeoutMs, int maxBody), {
  const table = Module.starmoatFetches || (Module.starmoatFetches = { next: 1 });
  const id = table.next++;
  const entry = table[id] = { done: false, ok: false, body: "", error: "", status: 0 };
  const headers = new Headers();
  for (const line of UTF8ToString(headerLines).split("\n")) {
    // Lines with no name before a colon, such as the empty one after the last newline, are
    // skipped.
    const colon = line.indexOf(":");
    if (colon > 0) {
      // A header the browser keeps for itself (User-Agent in some) is left to the browser.
      try { headers.append(line.slice(0, colon), line.slice(colon + 1).trim()); } catch (e) {}
    }
  }
  const init = { method: UTF8ToString(method), headers: headers, redirect: "error", cache: "no-store" };
  // A copy: the program's memory may move (grow) while the request is under way.
  if (body) init.body = HEAPU8.slice(body, body + bodySize);
  const abort = new AbortController();
  init.signal = abort.signal;
  const timer = setTimeout(() => abort.abort(), timeoutMs);
  fetch(window.location.origin + UTF8ToString(path), init)
    .then(async (reply) => {
      entry.status = reply.status;
      const text = await reply.text();
      if (!reply.ok) entry.error = "HTTP status " + reply.status;
      else if (text.length > maxBody) entry.error = "reply too long";
      else { entry.ok = true; entry.body = text; }
    })
    .catch((e) => { entry.error = abort.signal.aborted ? "timed out" : String(e.message || e); })
    .finally(() => { clearTimeout(timer); entry.done = true; });
  return id;
});

// Gives 1 once the fetch has settled, whether by a reply, an error or the time-out.
EM_JS(int, FetchDone, (int id), { return Module.starmoatFetches[id].done ? 1 : 0; });

// The body (ok) or the error text, malloc'ed, and the reply's status; the entry is forgotten.
EM_JS(char*, FetchTake, (int id, int* ok, int* status), {
  const entry = Module.starmoatFetches[id];
  delete Module.starmoatFetches[id];
  HEAP32[ok >> 2] = entry.ok ? 1 : 0;
  HEAP32[status >> 2] = entry.status;
  const text = entry.ok ? entry.body : entry.error;
  const size = lengthBytesUTF8(text) + 1;
  const copy = _malloc(size);
  stringToUTF8(text, copy, size);
  return copy;
});
// clang-format on

}  // namespace

HttpResponse WebHttpClient::Get(const HttpRequest& request) { return Send("GET", request, nullptr); }

HttpResponse WebHttpClient::Post(const HttpRequest& request, const std::string& body) {
  return Send("POST", request, &body);
}

uint32_t WebHttpClient::Begin(const HttpRequest& request, const std::string* body) {
  return static_cast<uint32_t>(Start(body ? "POST" : "GET", request, body));
}

std::optional<HttpResponse> WebHttpClient::Poll(uint32_t id) {
  // Take runs only after FetchDone reports the entry done, because Take deletes the entry.
  if (!FetchDone(static_cast<int>(id))) return std::nullopt;
  return Take(static_cast<int>(id));
}

HttpResponse WebHttpClient::Take(int id) {
  int ok = 0;
  int status = 0;
  // FetchTake's buffer comes from _malloc, so it goes back through free once it has been copied
  // into the response.
  char* text = FetchTake(id, &ok, &status);
  HttpResponse response;
  response.ok = ok != 0;
  response.status = status;
  (response.ok ? response.body : response.error) = text;
  std::free(text);
  return response;
}

int WebHttpClient::Start(const char* method, const HttpRequest& request, const std::string* body) {
  std::string headerLines;
  bool typed = false;
  for (const auto& [name, value] : request.headers) {
    // Each header becomes one "Name: value" line, which FetchStart splits again at the first
    // colon.
    headerLines += name + ": " + value + "\n";
    typed = typed || strcasecmp(name.c_str(), "Content-Type") == 0;
  }
  if (body && !typed) headerLines += "Content-Type: application/octet-stream\n";
  // Only the total time-out is passed on; the request's connect time-out has no use here.
  const int id = FetchStart(method, SameOriginPath(request.url).c_str(), headerLines.c_str(),
                            body ? body->data() : nullptr, body ? static_cast<int>(body->size()) : 0,
                            static_cast<int>(request.timeoutMs), static_cast<int>(kMaxBody));
  return id;
}

HttpResponse WebHttpClient::Send(const char* method, const HttpRequest& request,
                                 const std::string* body) {
  const int id = Start(method, request, body);
  // A fetch can settle only after the program yields, so the loop always sleeps at least once, and
  // the hook runs before each sleep.
  while (!FetchDone(id)) {
    if (request.whileWaiting) request.whileWaiting();
    // One 64 Hz tick: the browser runs the request and the page meanwhile.
    emscripten_sleep(15);
  }
  return Take(id);
}

}  // namespace platform
