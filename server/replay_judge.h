// What a replay must be, beyond a game this program plays to the row's score under its name,
// for its row to count as verified: one real game by its player. It was played on a ticket of
// this server's, with the ticket's seed, at the pace of the server's clock (the progress
// reports and the time between the ticket's issue and the replay's arrival), on a frame loop's
// clock, and its ticket verifies no other row. A game that passes all that with an
// extraordinary score waits for a person (under review) instead of showing at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "replay_verifier.h"
#include "store.h"

namespace starmoat::server {

// With no review threshold given (VerifierOptions::review_above), a score waits for review
// when it is more than twice the best verified one, once this many rows are verified.
inline constexpr int64_t kReviewAfterVerified = 20;

// The verdict on the replay claimed for `row`, which arrived at arrived_ms and which the child
// played with `outcome`. Reads the ticket and, for the review rule, the best verified rows;
// spends nothing (Store::SettleReplay spends the verdict's ticket). Throws StoreError.
ReplayVerdict JudgeReplay(Store& store, const ScoreRow& row, const std::string& bytes,
                          int64_t arrived_ms, const ReplayOutcome& outcome,
                          std::optional<int64_t> review_above);

}  // namespace starmoat::server
