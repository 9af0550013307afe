/*
 * Gives the verdict on a replay that the child process has already played. The child's outcome
 * must match the row's score and name. The file is then decoded again for its ticket, which must
 * be known to the store, issued before the replay arrived, less than kTicketLifetimeMs old on
 * arrival, and either unspent or spent on this same row. The ticket's seed and progress reports
 * then go to CheckTicketedReplay, which judges the pacing. Only a replay that passes all of this
 * reaches ReviewReason, which may return UnderReview instead of Verified. Every refusal carries
 * only a reason, and both passing verdicts carry the ticket as hex text.
 */
#include "replay_judge.h"

#include <utility>
#include <vector>

#include "replay/hex_text.h"
#include "replay/replay_file.h"
#include "replay/replay_pace.h"

namespace starmoat::server {

namespace {

ReplayVerdict Refused(std::string reason) {
  return {ReplayState::Refused, std::move(reason), ""};
}

// "3 h 20 min", for an operator reading a reason.
std::string Duration(int64_t ms) {
  // Whole minutes only: 12,000,000 ms is 200 minutes, which gives "3 h 20 min".
  const int64_t minutes = ms / 60000;
  return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

// Why a score that passed everything should wait for a person; empty when it need not.
std::string ReviewReason(Store& store, int64_t score, std::optional<int64_t> above) {
  if (above) {
    // A threshold that is given replaces the twice-the-best rule. A threshold of 0 sends nothing
    // to review, and a score equal to the threshold passes.
    if (*above == 0 || score <= *above) return "";
    return "the score is above " + std::to_string(*above) +
           ", where every score waits for the operator's review";
  }
  // While fewer than kReviewAfterVerified rows are verified, no best score exists to compare
  // against, so nothing waits.
  if (store.Count("", Rows::Verified) < kReviewAfterVerified) return "";
  const std::vector<ScoreRow> best = store.Top("", 1, 0, Rows::Verified);
  // With a best verified score of 5000, a score of 10000 passes and a score of 10001 waits.
  if (best.empty() || score <= 2 * best[0].score) return "";
  return "the score is more than twice the best verified one (" + std::to_string(best[0].score) +
         "); it waits for the operator's review";
}

}  // namespace

ReplayVerdict JudgeReplay(Store& store, const ScoreRow& row, const std::string& bytes,
                          int64_t arrived_ms, const ReplayOutcome& outcome,
                          std::optional<int64_t> review_above) {
  if (!outcome.ok) return Refused(outcome.error);
  if (outcome.score != row.score) {
    return Refused("the replay ends with " + std::to_string(outcome.score) +
                   " points, the row has " + std::to_string(row.score));
  }
  if (outcome.name != row.name) return Refused("the replay was recorded under another name");

  // The child found the file sound, its clock one of the frame loop's included; reading it here
  // again is bounded and cheap (the decoder trusts nothing in it), and nothing here plays it.
  const TReplayRead read = DecodeReplay(bytes.data(), bytes.size());
  if (!read.Ok) return Refused(read.Error);
  const TReplay& replay = read.Replay;
  if (replay.Ticket.empty()) {
    return Refused("no game ticket: played offline or before the server answered");
  }
  // The store keys tickets by this hex text, and the passing verdicts carry the same text.
  const std::string ticket = HexText(replay.Ticket);
  const std::optional<TicketRecord> record = store.Ticket(ticket);
  if (!record) {
    return Refused("the game's ticket is not one this server knows (never issued here, or "
                   "forgotten a day after its issue)");
  }
  if (record->issued_ms > arrived_ms) {
    return Refused("the game's ticket was issued after its replay arrived");
  }
  // Arriving exactly kTicketLifetimeMs after issue already counts as expired, because the test is
  // >=.
  if (arrived_ms - record->issued_ms >= kTicketLifetimeMs) {
    return Refused("the game's ticket had expired: the replay arrived " +
                   Duration(arrived_ms - record->issued_ms) + " after its issue");
  }
  // spent_on 0 means unspent. A ticket already spent on this same row passes, so a second check of
  // the row is not refused because of its own earlier spend.
  if (record->spent_on != 0 && record->spent_on != row.id) {
    return Refused("this game's ticket was already spent on score " +
                   std::to_string(record->spent_on));
  }
  // Copies the store's report records into the form that CheckTicketedReplay takes.
  std::vector<TProgressReport> reports;
  reports.reserve(record->reports.size());
  for (const TicketRecord::Report& report : record->reports) {
    reports.push_back({report.frames, report.digest, report.server_ms});
  }
  std::string unpaced = CheckTicketedReplay(replay, {record->seed, record->issued_ms},
                                            std::move(reports), arrived_ms);
  // CheckTicketedReplay returns an empty string when the pacing holds, and otherwise the reason
  // for refusal.
  if (!unpaced.empty()) return Refused(std::move(unpaced));

  if (std::string wait = ReviewReason(store, row.score, review_above); !wait.empty()) {
    return {ReplayState::UnderReview, std::move(wait), ticket};
  }
  return {ReplayState::Verified, "", ticket};
}

}  // namespace starmoat::server
