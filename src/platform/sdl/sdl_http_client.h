// Blocking HTTP GET and POST through libcurl.
#pragma once

#include <curl/curl.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace platform {

class SdlHttpClient : public IHttpClient {
 public:
  // Largest body accepted; a longer reply is an error (the server's replies are a few bytes).
  static constexpr size_t kMaxBody = 1 << 20;

  SdlHttpClient();

  // Sends the request's headers, follows no redirect, and gives up after the connect and total
  // time-outs. ok only for a complete reply with a 2xx status; error then stays empty.
  // Otherwise error says what went wrong (curl's message, or "HTTP status N").
  // Cookies set by a reply are kept for the client's lifetime and sent back with later
  // requests to the same server: the score server may tie its two requests together.
  // With a waiting hook, the transfer waits for the network in slices of one clock tick and
  // calls the hook between them.
  HttpResponse Get(const HttpRequest& request) override;
  // As Get, with the body sent at once (no "Expect: 100-continue" round trip).
  HttpResponse Post(const HttpRequest& request, const std::string& body) override;
  // In the background: curl's multi interface, driven a little at every Poll, never waited on.
  uint32_t Begin(const HttpRequest& request, const std::string* body) override;
  std::optional<HttpResponse> Poll(uint32_t id) override;
  ~SdlHttpClient() override;

 private:
  struct Transfer;
  // A GET when body is null, else a POST of *body.
  HttpResponse Send(const HttpRequest& request, const std::string* body);
  std::unique_ptr<Transfer> Prepare(const HttpRequest& request, const std::string* body, std::string& error);
  static HttpResponse Finish(Transfer& transfer, CURLcode code);
  // Moves the background transfers on without waiting, and collects the finished ones.
  void Step();

  struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
  };
  std::unique_ptr<CURLM, MultiDeleter> multi_;
  std::map<uint32_t, std::unique_ptr<Transfer>> background_;
  std::vector<std::pair<uint32_t, HttpResponse>> finished_;
  uint32_t lastId_ = 0;

  struct ShareDeleter {
    void operator()(CURLSH* share) const { curl_share_cleanup(share); }
  };
  std::unique_ptr<CURLSH, ShareDeleter> cookies_;
};

}  // namespace platform
