// The replay routes: the game sends the replay of a game whose result it has just stored
// (POST /api/replays?token=TOKEN, the replay's bytes as the body), and anyone downloads the
// replay of a verified row (GET /api/replays?id=ID).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "replay_verifier.h"
#include "score_protocol.h"
#include "store.h"

namespace starmoat::server {

class ReplayRoutes {
 public:
  // store and verifier must outlive the routes. now_ms, when given, is the server's clock (ms
  // since 1970) that dates a replay's arrival; otherwise the system's.
  ReplayRoutes(Store& store, ReplayVerifier& verifier, std::function<int64_t()> now_ms = {})
      : store_(store), verifier_(verifier), now_ms_(std::move(now_ms)) {}

  // 202 "checking" once the replay is queued for its row; 400 without a token, 404 when the
  // token stored no row, 409 when the row already had a replay, 413 past the size limit,
  // 503 when the queue is full. Nothing is marked before the replay has been played.
  Reply Upload(const QueryParams& params, const std::string& body);
  // The same refusals as Upload's that the request's head decides (400 without a token, 404,
  // 409, 503), so a replay nobody wants is refused before its body is read; nothing when the
  // upload may go on. Upload still decides: this only looks.
  std::optional<Reply> CheckHead(const QueryParams& params);
  // The replay file of a verified row; 404 for any other.
  Reply Download(const QueryParams& params);

 private:
  Store& store_;
  ReplayVerifier& verifier_;
  std::function<int64_t()> now_ms_;
};

}  // namespace starmoat::server
