/*
 * Sends HTTP GET and POST requests through libcurl, either blocking in Get and Post or in the
 * background through Begin and Poll. Prepare builds one heap-allocated Transfer that holds the
 * easy handle, its header list, the reply buffer and a copy of the POST body. Finish turns the
 * handle's outcome into an HttpResponse. Send runs one Transfer to its end through Perform.
 * Background transfers share a multi handle that is made on first use: Begin files them under a
 * new id, Step advances them and moves each finished reply into finished_, and Poll runs Step and
 * then hands out the reply for its id.
 */
#include "platform/sdl/sdl_http_client.h"

#include <curl/curl.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/sdl/quit_signals.h"

namespace platform {

namespace {

// The reply gathered by Append. tooLarge records that the size limit ended the transfer rather
// than the network, so Finish can report that.
struct Body {
  std::string data;
  bool tooLarge = false;
};

// curl's write callback, given size times count new bytes; it keeps them only while the total
// stays within kMaxBody. Example: with 1,048,000 bytes held, 1,000 more make 1,049,000, which is
// above 1,048,576, so nothing is kept and tooLarge is set.
size_t Append(char* data, size_t size, size_t count, void* user) {
  auto* body = static_cast<Body*>(user);
  const size_t bytes = size * count;
  if (body->data.size() + bytes > SdlHttpClient::kMaxBody) {
    body->tooLarge = true;
    return 0;  // makes curl stop with a write error
  }
  body->data.append(data, bytes);
  return bytes;
}

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// How long one wait for network activity lasts before the waiting hook runs again: one tick
// of the 64 Hz clock, so a caller that shows frames can show one per tick.
constexpr int kWaitSliceMs = 15;

// Runs one transfer to its end, calling whileWaiting between slices of waiting for the
// network. The transfer's own time-outs still end it.
CURLcode Perform(CURL* curl, const std::function<void()>& whileWaiting) {
  // Without a hook the plain blocking call is enough. The multi loop below exists only to get
  // control back between waits.
  if (!whileWaiting) return curl_easy_perform(curl);
  CURLM* multi = curl_multi_init();
  if (!multi) return CURLE_OUT_OF_MEMORY;
  CURLcode result = CURLE_OK;
  if (curl_multi_add_handle(multi, curl) != CURLM_OK) {
    curl_multi_cleanup(multi);
    return CURLE_FAILED_INIT;
  }
  int running = 1;
  for (;;) {
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      result = CURLE_RECV_ERROR;
      break;
    }
    // running falls to 0 once the one transfer is over. Its result comes from the DONE message and
    // stays CURLE_OK if no such message is read.
    if (running == 0) {
      int left = 0;
      for (CURLMsg* message; (message = curl_multi_info_read(multi, &left)) != nullptr;) {
        if (message->msg == CURLMSG_DONE) result = message->data.result;
      }
      break;
    }
    // The hook runs before each wait, so a slow transfer calls it about once per slice. A transfer
    // that the first perform already finishes never calls it.
    whileWaiting();
    if (curl_multi_poll(multi, nullptr, 0, kWaitSliceMs, nullptr) != CURLM_OK) {
      result = CURLE_RECV_ERROR;
      break;
    }
  }
  curl_multi_remove_handle(multi, curl);
  curl_multi_cleanup(multi);
  return result;
}

}  // namespace

SdlHttpClient::SdlHttpClient() {
  static std::once_flag once;
  // One curl_global_init for the whole process, however many clients are built; the static
  // once_flag also makes a concurrent first construction wait for it.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  // Without a share, each transfer keeps its cookies only in its own handle, which dies with the
  // transfer, so no cookie reaches the next request.
  cookies_.reset(curl_share_init());
  if (cookies_) curl_share_setopt(cookies_.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
}

HttpResponse SdlHttpClient::Get(const HttpRequest& request) { return Send(request, nullptr); }

HttpResponse SdlHttpClient::Post(const HttpRequest& request, const std::string& body) {
  return Send(request, &body);
}

// One request's handle and everything it points to, which must live as long as it does.
struct SdlHttpClient::Transfer {
  std::unique_ptr<CURL, CurlDeleter> curl;
  std::unique_ptr<curl_slist, SlistDeleter> headers;
  Body body;
  std::string sent;  // the POST's body
  char errorText[CURL_ERROR_SIZE] = "";
};

std::unique_ptr<SdlHttpClient::Transfer> SdlHttpClient::Prepare(const HttpRequest& request,
                                                                const std::string* sent,
                                                                std::string& error) {
  auto transfer = std::make_unique<Transfer>();
  transfer->curl.reset(curl_easy_init());
  if (!transfer->curl) {
    error = "cannot start an HTTP request";
    return nullptr;
  }
  std::vector<std::pair<std::string, std::string>> fields = request.headers;
  if (sent) {
    bool typed = false;
    // Compared without regard to case, so a caller's content-type header also counts.
    for (const auto& field : fields) typed = typed || curl_strequal(field.first.c_str(), "Content-Type");
    if (!typed) fields.emplace_back("Content-Type", "application/octet-stream");
    // An empty value makes curl leave the header out: the body follows at once.
    fields.emplace_back("Expect", "");
    // Copied into the Transfer because CURLOPT_POSTFIELDS keeps only the pointer, and a background
    // caller's string may be gone before the transfer runs.
    transfer->sent = *sent;
  }
  for (const auto& [name, value] : fields) {
    // An empty value gives a bare "Name:" line, which makes curl drop that header, as with Expect
    // above.
    const std::string line = name + ":" + (value.empty() ? "" : " " + value);
    curl_slist* grown = curl_slist_append(transfer->headers.get(), line.c_str());
    if (!grown) {
      error = "out of memory";
      return nullptr;
    }
    // For a non-empty list, curl_slist_append returns the same head, so the old pointer is
    // released first; resetting straight to that head would free the list being kept.
    transfer->headers.release();
    transfer->headers.reset(grown);
  }
  CURL* c = transfer->curl.get();
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  if (sent) {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->sent.size()));
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, transfer->sent.data());
  } else {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  }
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, transfer->headers.get());
  // A redirect comes back as its 3xx status, which Finish reports as an error.
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeoutMs));
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeoutMs));
  // No SIGALRM for name look-up time-outs: the program has its own signal handlers.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Append);
  // The Transfer lives on the heap, so this pointer and the error buffer stay valid when its
  // unique_ptr is moved into background_.
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer->body);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, transfer->errorText);
  // An empty cookie file switches the cookie engine on without reading any file.
  curl_easy_setopt(c, CURLOPT_COOKIEFILE, "");
  if (cookies_) curl_easy_setopt(c, CURLOPT_SHARE, cookies_.get());
  return transfer;
}

HttpResponse SdlHttpClient::Finish(Transfer& transfer, CURLcode code) {
  HttpResponse response;
  if (code != CURLE_OK) {
    // Append's refusal reaches curl as a write error; tooLarge lets the real reason be reported
    // instead.
    if (transfer.body.tooLarge) {
      response.error = "reply too large";
    } else {
      // curl's detailed message when it wrote one into the buffer, otherwise the generic text for
      // the code.
      response.error = transfer.errorText[0] ? transfer.errorText : curl_easy_strerror(code);
    }
    return response;
  }
  long status = 0;
  curl_easy_getinfo(transfer.curl.get(), CURLINFO_RESPONSE_CODE, &status);
  response.status = static_cast<int>(status);
  // Example: a 404 reply gives status 404, error "HTTP status 404" and no body, with ok false.
  if (status < 200 || status > 299) {
    response.error = "HTTP status " + std::to_string(status);
    return response;
  }
  response.ok = true;
  response.body = std::move(transfer.body.data);
  return response;
}

HttpResponse SdlHttpClient::Send(const HttpRequest& request, const std::string* sent) {
  HttpResponse response;
  std::unique_ptr<Transfer> transfer = Prepare(request, sent, response.error);
  if (!transfer) return response;
  CURLcode code;
  {
    const QuitSignals::Blocking blocking;
    code = Perform(transfer->curl.get(), request.whileWaiting);
  }
  return Finish(*transfer, code);
}

SdlHttpClient::~SdlHttpClient() {
  // Each background handle leaves the multi handle before clear() destroys its Transfer. multi_
  // itself is cleaned up afterwards, when the members are destroyed.
  for (auto& [id, transfer] : background_) curl_multi_remove_handle(multi_.get(), transfer->curl.get());
  background_.clear();
}

uint32_t SdlHttpClient::Begin(const HttpRequest& request, const std::string* body) {
  if (!multi_) multi_.reset(curl_multi_init());
  std::string error;
  std::unique_ptr<Transfer> transfer = multi_ ? Prepare(request, body, error) : nullptr;
  // A failed start still gets an id and a failed reply, so a caller's Poll loop needs no separate
  // error path. The text is generic when Prepare gave none, as when making or joining the multi
  // handle failed.
  if (!transfer || curl_multi_add_handle(multi_.get(), transfer->curl.get()) != CURLM_OK) {
    // Not begun: the reply is the failure, given at the next Poll.
    const uint32_t id = ++lastId_;
    finished_.emplace_back(id, HttpResponse{false, "", error.empty() ? "cannot start an HTTP request" : error});
    return id;
  }
  const uint32_t id = ++lastId_;
  background_.emplace(id, std::move(transfer));
  Step();
  return id;
}

void SdlHttpClient::Step() {
  if (!multi_ || background_.empty()) return;
  int running = 0;
  {
    const QuitSignals::Blocking blocking;
    curl_multi_perform(multi_.get(), &running);
  }
  int left = 0;
  for (CURLMsg* message; (message = curl_multi_info_read(multi_.get(), &left)) != nullptr;) {
    if (message->msg != CURLMSG_DONE) continue;
    for (auto it = background_.begin(); it != background_.end(); ++it) {
      if (it->second->curl.get() != message->easy_handle) continue;
      const CURLcode code = message->data.result;
      // The handle leaves the multi handle first, then Finish reads its status, then erase
      // destroys the Transfer. The break leaves the loop before the erased iterator could be used.
      curl_multi_remove_handle(multi_.get(), it->second->curl.get());
      finished_.emplace_back(it->first, Finish(*it->second, code));
      background_.erase(it);
      break;
    }
  }
}

std::optional<HttpResponse> SdlHttpClient::Poll(uint32_t id) {
  Step();
  // An unknown id and a running id both give nullopt. A reply is erased as it is returned, so each
  // one is handed out once.
  for (auto it = finished_.begin(); it != finished_.end(); ++it) {
    if (it->first != id) continue;
    HttpResponse reply = std::move(it->second);
    finished_.erase(it);
    return reply;
  }
  return std::nullopt;
}

}  // namespace platform
