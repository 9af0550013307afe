// The game tickets' routes. Before a game begins, the game asks for a ticket (GET
// /api/tickets): 128 random bits naming this game, the seed it must be played with, and the
// server's clock. While it is played, it reports its progress on the ticket (POST
// /api/progress: frames played and the digest of their inputs), so the server sees the game
// go at the pace of its own clock. A replay then verifies only on its own unspent ticket,
// once (replay_judge.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "rate_limiter.h"
#include "score_protocol.h"
#include "store.h"

namespace starmoat::server {

class TicketRoutes {
 public:
  // The store must outlive the routes. Tickets are rate-limited per address as tokens are
  // (options.rate_limit in options.rate_window), with a count of their own, so that a game's
  // ticket does not take its result's token's turn.
  TicketRoutes(Store& store, const ProtocolOptions& options);

  // 200 {"ticket":"<32 hex>","seed":N,"time":<server ms since 1970>}; 429 past the rate
  // limit or kMaxOpenTicketsPerAddress open tickets.
  Reply Issue(const std::string& address);
  // ticket=HEX&frames=N&digest=HEX64: 204 kept; 400 malformed; 404 unknown or expired ticket;
  // 409 ticket spent; 429 past kMaxReportsPerTicket.
  Reply Progress(const QueryParams& params);

 private:
  int64_t NowMs() const;

  Store& store_;
  RateLimiter limiter_;
  std::function<RateLimiter::Clock::time_point()> steady_now_;
  std::function<int64_t()> now_ms_;
};

// True when text is n lowercase hex digits.
bool IsLowerHex(const std::string& text, size_t n);

}  // namespace starmoat::server
