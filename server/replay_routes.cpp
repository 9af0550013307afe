/*
 * HTTP handlers built on the store and the verifier; every answer is a single text line made by
 * Line, except a successful download. Upload checks the token, the body and the size, reserves a
 * place in the verifier's queue, claims the row in the store with the arrival time, and only then
 * queues the job. CheckHead asks the same questions from the request's head alone, without
 * claiming or reserving anything, so its answer can change before Upload runs. Download reads the
 * id strictly and serves the stored bytes as they are.
 */
#include "replay_routes.h"

#include <charconv>
#include <chrono>
#include <utility>

namespace starmoat::server {

namespace {

Reply Line(int status, const std::string& line) {
  return {status, "text/plain; charset=utf-8", line + "\n"};
}

}  // namespace

Reply ReplayRoutes::Upload(const QueryParams& params, const std::string& body) {
  const auto token = params.find("token");
  if (token == params.end() || token->second.empty()) {
    return Line(400, "the token of the stored result is missing (token)");
  }
  if (body.empty()) return Line(400, "the replay is missing (the request's body)");
  // The size is checked before a place is reserved, so an oversized body never holds room in the
  // queue.
  if (body.size() > verifier_.options().max_bytes) {
    return Line(413, "the replay is larger than " + std::to_string(verifier_.options().max_bytes) +
                         " bytes");
  }
  // The place is taken before the claim: once claimed, a row can only wait for its check.
  ReplayVerifier::Reservation place = verifier_.TryReserve();
  if (!place) return Line(503, "too many replays waiting; try again later");
  // The game is judged against the time it arrived, also when its check is made again later.
  const int64_t arrived_ms =
      now_ms_ ? now_ms_()
              : std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::system_clock::now().time_since_epoch())
                    .count();
  ScoreRow row;
  // ClaimReplay fills `row` only on Claimed. On UnknownToken or Taken the reservation is never
  // queued.
  switch (store_.ClaimReplay(token->second, body, arrived_ms, &row)) {
    case ReplayClaim::UnknownToken: return Line(404, "no stored result for that token");
    case ReplayClaim::Taken: return Line(409, "a replay was already sent for that result");
    case ReplayClaim::Claimed: break;
  }
  // The job gets the same arrived_ms that the store recorded with the claim.
  verifier_.Enqueue(std::move(place), row, body, arrived_ms);
  return Line(202, "checking");
}

std::optional<Reply> ReplayRoutes::CheckHead(const QueryParams& params) {
  const auto token = params.find("token");
  if (token == params.end() || token->second.empty()) {
    return Line(400, "the token of the stored result is missing (token)");
  }
  switch (store_.ReplayWanted(token->second)) {
    case ReplayClaim::UnknownToken: return Line(404, "no stored result for that token");
    case ReplayClaim::Taken: return Line(409, "a replay was already sent for that result");
    case ReplayClaim::Claimed: break;
  }
  // HasRoom holds no place, so a later Upload can still answer 503 if other uploads fill the queue
  // first.
  if (!verifier_.HasRoom()) return Line(503, "too many replays waiting; try again later");
  return std::nullopt;
}

Reply ReplayRoutes::Download(const QueryParams& params) {
  const auto id = params.find("id");
  int64_t number = 0;
  if (id == params.end()) return Line(400, "which replay? (id)");
  const std::string& text = id->second;
  // from_chars accepts no sign or spaces, and the end check rejects trailing text, so "12a" fails.
  // "0" and negative values fail the `number <= 0` test.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || number <= 0) {
    return Line(400, "id must be a whole number from 1");
  }
  std::optional<std::string> bytes = store_.Replay(number);
  if (!bytes) return Line(404, "no verified replay with that id");
  return {200, "application/octet-stream", std::move(*bytes)};
}

}  // namespace starmoat::server
