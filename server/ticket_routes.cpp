/*
 * Answers the two ticket requests as small HTTP replies. Issue rate-limits the caller's address,
 * draws a ticket and a seed and records them in the store with the server's millisecond time.
 * Progress checks a report's three query parameters before handing them to the store. Each reads
 * time through an injected clock from ProtocolOptions when one is given and the system clock
 * otherwise, and maps the store's result codes to status codes with one-line text bodies.
 */
#include "ticket_routes.h"

#include <charconv>
#include <chrono>
#include <nlohmann/json.hpp>

#include "random_token.h"
#include "replay/replay_file.h"

namespace starmoat::server {

namespace {

// Every plain-text reply is the given line followed by a newline.
Reply Line(int status, const std::string& line) {
  return {status, "text/plain; charset=utf-8", line + "\n"};
}

// Returns a pointer into params, or null when the name is absent; the pointer is valid only as
// long as params is.
const std::string* Param(const QueryParams& params, const std::string& name) {
  const auto found = params.find(name);
  return found == params.end() ? nullptr : &found->second;
}

}  // namespace

bool IsLowerHex(const std::string& text, size_t n) {
  if (text.size() != n) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

TicketRoutes::TicketRoutes(Store& store, const ProtocolOptions& options)
    : store_(store),
      limiter_(options.rate_limit, options.rate_window),
      steady_now_(options.steady_now),
      now_ms_(options.now_ms) {}

int64_t TicketRoutes::NowMs() const {
  if (now_ms_) return now_ms_();
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

Reply TicketRoutes::Issue(const std::string& address) {
  const RateLimiter::Clock::time_point steady =
      steady_now_ ? steady_now_() : RateLimiter::Clock::now();
  // The limit is checked before any ticket or seed is drawn or anything stored, so a refused
  // request leaves the store untouched.
  if (!limiter_.Allow(address, steady)) {
    return Line(429, "too many tickets from this address; try again later");
  }
  const std::string ticket = RandomTicket();
  const uint32_t seed = RandomSeed();
  const int64_t now = NowMs();
  if (store_.IssueTicket(ticket, seed, address, now) == TicketIssue::TooMany) {
    return Line(429, "this address holds " + std::to_string(kMaxOpenTicketsPerAddress) +
                         " unused tickets; play one of them first");
  }
  const nlohmann::json document = {{"ticket", ticket}, {"seed", seed}, {"time", now}};
  return {200, "application/json", document.dump() + "\n"};
}

Reply TicketRoutes::Progress(const QueryParams& params) {
  const std::string* ticket = Param(params, "ticket");
  const std::string* frames_text = Param(params, "frames");
  const std::string* digest = Param(params, "digest");
  if (ticket == nullptr || !IsLowerHex(*ticket, 2 * kTicketBytes)) {
    return Line(400, "ticket must be the 32 lowercase hex digits of a game ticket");
  }
  uint32_t frames = 0;
  bool frames_ok = frames_text != nullptr && !frames_text->empty();
  if (frames_ok) {
    const char* end = frames_text->data() + frames_text->size();
    // from_chars accepts no sign or spaces; rest == end rejects trailing text such as "12x", and a
    // value too big for uint32_t, such as 5000000000, sets error.
    const auto [rest, error] = std::from_chars(frames_text->data(), end, frames);
    frames_ok = error == std::errc() && rest == end && frames <= kMaxReplayFrames;
  }
  if (!frames_ok) {
    return Line(400, "frames must be a whole number from 0 to " +
                         std::to_string(kMaxReplayFrames));
  }
  if (digest == nullptr || !IsLowerHex(*digest, 64)) {
    return Line(400, "digest must be 64 lowercase hex digits (the inputs' SHA-256)");
  }
  switch (store_.AddProgress(*ticket, frames, *digest, NowMs())) {
    case ProgressResult::Stored: return {204, "text/plain; charset=utf-8", ""};
    case ProgressResult::UnknownTicket: return Line(404, "no such ticket, or it has expired");
    case ProgressResult::SpentTicket: return Line(409, "the ticket's game is already over");
    case ProgressResult::TooMany:
      return Line(429, "the ticket has " + std::to_string(kMaxReportsPerTicket) + " reports");
  }
  // Reached only if AddProgress returns a value that none of the cases names.
  return Line(500, "unreachable");
}

}  // namespace starmoat::server
