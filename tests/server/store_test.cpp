// What every store must do, whatever database is behind it.
#include <algorithm>
#include <atomic>
#include <thread>
#include <tuple>
#include <vector>

#include "server/store_suite.h"

namespace starmoat::server {
namespace {

// Sets out, as parameterized tests, the contract a Store must keep whatever database backs it.
// Tokens are issued and then spent by one submission within an age limit, and the score table is
// ordered, paged, filtered by country and pruned by deletes. Replays are claimed once per row and
// then judged, and game tickets bound open games per address, collect progress reports and are
// spent by one verdict. Each test works on the fixture's store_ and database_. Some open a second
// Store on the same database to act as another server process, or race threads to show that a
// token, claim or ticket is taken exactly once.
constexpr int64_t kNow = 1'800'000'000;
// Fifteen minutes, or 900 seconds. A token issued 899 seconds before the submission is still
// accepted, and one issued exactly 900 seconds before is already expired.
constexpr int64_t kMaxAge = 15 * 60;

// The default country is "Peru", so rows made without a country still count under the "Peru"
// filter. Every score carries the same loopback address as its last field.
NewScore Score(const std::string& name, int64_t score, const std::string& country = "Peru") {
  return {name, country, score, "127.0.0.1"};
}

// Issues a token at issued_at and submits with it at kNow.
SubmitResult IssueAndSubmit(Store& store, const std::string& token, const NewScore& score,
                            int64_t issued_at = kNow) {
  // With the default issued_at the token is zero seconds old at kNow, so it is always fresh. Each
  // call needs a token not used before, because a second Submit with a spent token is refused.
  store.IssueToken(token, "127.0.0.1", issued_at);
  return store.Submit(token, kNow, kMaxAge, score);
}

// Keeps the order of the rows, so a comparison checks both which rows came back and their order.
std::vector<std::string> Names(const std::vector<ScoreRow>& rows) {
  std::vector<std::string> names;
  for (const ScoreRow& row : rows) names.push_back(row.name);
  return names;
}

// The second Submit differs in time and score but still reuses "tok1". It must be refused without
// touching the stored row.
TEST_P(StoreTest, AnIssuedTokenStoresOneScoreAndIsThenSpent) {
  store_->IssueToken("tok1", "10.0.0.7", kNow - 60);
  EXPECT_EQ(store_->Submit("tok1", kNow, kMaxAge, Score("Ace", 4200, "New Zealand")),
            SubmitResult::Stored);
  EXPECT_EQ(store_->Submit("tok1", kNow + 1, kMaxAge, Score("Ace", 9999)),
            SubmitResult::SpentToken);

  const std::vector<ScoreRow> rows = store_->Top("", 100, 0);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_GT(rows[0].id, 0);
  EXPECT_EQ(rows[0].name, "Ace");
  EXPECT_EQ(rows[0].country, "New Zealand");
  EXPECT_EQ(rows[0].score, 4200);
  // created_unix is the time passed to Submit (kNow), not the time the token was issued (kNow -
  // 60).
  EXPECT_EQ(rows[0].created_unix, kNow);
  EXPECT_EQ(store_->Count(""), 1);
}

TEST_P(StoreTest, UnknownAndOldTokensStoreNothing) {
  struct Case {
    const char* token;
    int64_t issued_at;  // 0: never issued
    SubmitResult result;
  };
  // The two age cases bracket the limit. Issued kNow - 899 is 899 seconds old and is stored;
  // issued kNow - 900 is exactly kMaxAge old and is expired. A token is good only while its age is
  // below max_age.
  const Case cases[] = {
      {"never-issued", 0, SubmitResult::UnknownToken},
      {"", 0, SubmitResult::UnknownToken},
      {"just-in-time", kNow - kMaxAge + 1, SubmitResult::Stored},
      {"exactly-max-age", kNow - kMaxAge, SubmitResult::ExpiredToken},
      {"an-hour-old", kNow - 3600, SubmitResult::ExpiredToken},
  };
  int64_t stored = 0;
  for (const Case& c : cases) {
    // Cases with issued_at 0, including the empty token, are submitted without ever being issued.
    if (c.issued_at != 0) store_->IssueToken(c.token, "127.0.0.1", c.issued_at);
    EXPECT_EQ(store_->Submit(c.token, kNow, kMaxAge, Score("Ace", 1)), c.result) << c.token;
    if (c.result == SubmitResult::Stored) ++stored;
    // The count is checked after every case, so a refused submission is shown to leave no row
    // behind, not merely to return the right result.
    EXPECT_EQ(store_->Count(""), stored) << c.token;
  }
}

// The store must compare the whole token exactly. A different case, a prefix, or the token with a
// trailing '%' (a SQL LIKE wildcard) must all be unknown.
TEST_P(StoreTest, TokensAreCaseSensitiveAndTakenWhole) {
  store_->IssueToken("AbC123", "127.0.0.1", kNow);
  EXPECT_EQ(store_->Submit("abc123", kNow, kMaxAge, Score("Ace", 1)), SubmitResult::UnknownToken);
  EXPECT_EQ(store_->Submit("AbC12", kNow, kMaxAge, Score("Ace", 1)), SubmitResult::UnknownToken);
  EXPECT_EQ(store_->Submit("AbC123%", kNow, kMaxAge, Score("Ace", 1)),
            SubmitResult::UnknownToken);
  EXPECT_EQ(store_->Submit("AbC123", kNow, kMaxAge, Score("Ace", 1)), SubmitResult::Stored);
}

TEST_P(StoreTest, TheTableIsOrderedByScoreThenAgeThenId) {
  // Issued and submitted at rising times so created_unix differs.
  struct Entry {
    const char* name;
    int64_t score;
    int64_t at;
  };
  // Three rows tie at 500. Early and Twin also tie on time (kNow + 10), so id decides between
  // them, and Early is stored first. Late is 20 seconds younger, so it ranks after both. Expected
  // order: High, Early, Twin, Late, Low, Zero.
  const Entry entries[] = {{"Late", 500, kNow + 30}, {"Early", 500, kNow + 10},
                           {"Low", 5, kNow},         {"High", 9000, kNow + 40},
                           {"Zero", 0, kNow},        {"Twin", 500, kNow + 10}};
  int n = 0;
  for (const Entry& e : entries) {
    const std::string token = "t" + std::to_string(n++);
    store_->IssueToken(token, "127.0.0.1", e.at);
    // Submitted at its own issue time, so the token is zero seconds old and created_unix equals
    // e.at.
    ASSERT_EQ(store_->Submit(token, e.at, kMaxAge, Score(e.name, e.score)),
              SubmitResult::Stored);
  }
  EXPECT_EQ(Names(store_->Top("", 100, 0)),
            (std::vector<std::string>{"High", "Early", "Twin", "Late", "Low", "Zero"}));
  // Paging comes after sorting. Limit 2 at offset 2 skips High and Early and yields Twin and Late.
  // Offset 5 leaves only the sixth row, and offset 6 is just past the end.
  EXPECT_EQ(Names(store_->Top("", 2, 0)), (std::vector<std::string>{"High", "Early"}));
  EXPECT_EQ(Names(store_->Top("", 2, 2)), (std::vector<std::string>{"Twin", "Late"}));
  EXPECT_EQ(Names(store_->Top("", 10, 5)), (std::vector<std::string>{"Zero"}));
  EXPECT_TRUE(store_->Top("", 10, 6).empty());
  EXPECT_EQ(store_->Count(""), 6);
}

TEST_P(StoreTest, ACountryFilterKeepsExactlyThatCountry) {
  ASSERT_EQ(IssueAndSubmit(*store_, "a", Score("Ana", 30, "Peru")), SubmitResult::Stored);
  ASSERT_EQ(IssueAndSubmit(*store_, "b", Score("Ben", 20, "Chile")), SubmitResult::Stored);
  ASSERT_EQ(IssueAndSubmit(*store_, "c", Score("Cy", 10, "Peru")), SubmitResult::Stored);
  // "peru" differs from "Peru" only in case and must not match the "Peru" filter. An empty country
  // appears only in the unfiltered listing.
  ASSERT_EQ(IssueAndSubmit(*store_, "d", Score("Di", 40, "peru")), SubmitResult::Stored);
  ASSERT_EQ(IssueAndSubmit(*store_, "e", Score("Ed", 50, "")), SubmitResult::Stored);

  EXPECT_EQ(Names(store_->Top("Peru", 100, 0)), (std::vector<std::string>{"Ana", "Cy"}));
  // Offset and limit apply within the filtered rows. The second "Peru" row by score is Cy.
  EXPECT_EQ(Names(store_->Top("Peru", 1, 1)), (std::vector<std::string>{"Cy"}));
  EXPECT_EQ(store_->Count("Peru"), 2);
  EXPECT_EQ(store_->Count("Chile"), 1);
  EXPECT_EQ(store_->Count("Atlantis"), 0);
  EXPECT_TRUE(store_->Top("Atlantis", 100, 0).empty());
  // The empty filter means every country, so all five rows count, including "peru" and the row
  // with no country.
  EXPECT_EQ(store_->Count(""), 5);
}

TEST_P(StoreTest, TextComesBackByteForByte) {
  // Markup, SQL quoting, non-ASCII UTF-8 bytes, a pipe and an embedded NUL. Each must be stored
  // and returned unchanged as both name and country.
  const std::string texts[] = {"<script>alert(1)</script>", "O'Brien\"; DROP TABLE scores;--",
                               "Espa\xC3\xB1" "a", "a|b|z=0", std::string("nul\0byte", 8)};
  int n = 0;
  for (const std::string& text : texts) {
    // Scores fall as n rises (100, 99, ...), so Top returns the rows in the array's order and
    // rows[i] can be matched to texts[i].
    ASSERT_EQ(IssueAndSubmit(*store_, "t" + std::to_string(n), Score(text, 100 - n, text)),
              SubmitResult::Stored);
    ++n;
  }
  const std::vector<ScoreRow> rows = store_->Top("", 100, 0);
  ASSERT_EQ(rows.size(), std::size(texts));
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].name, texts[i]);
    EXPECT_EQ(rows[i].country, texts[i]);
  }
  // The quote-laden text used as a country filter must match exactly its one row.
  EXPECT_EQ(store_->Count(texts[1]), 1);
}

TEST_P(StoreTest, ListShowsTheNewestFirstAndDeleteRemovesOneRow) {
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(IssueAndSubmit(*store_, "t" + std::to_string(i), Score("P" + std::to_string(i), i)),
              SubmitResult::Stored);
  }
  // List is ordered newest first, not by score: P3, P2 and P1 out of P0 to P3.
  const std::vector<ScoreRow> newest = store_->List(3);
  EXPECT_EQ(Names(newest), (std::vector<std::string>{"P3", "P2", "P1"}));

  // A delete reports true only when it removed a row. The same id a second time, or an id never
  // handed out, gives false.
  EXPECT_TRUE(store_->Delete(newest[1].id));
  EXPECT_FALSE(store_->Delete(newest[1].id));
  EXPECT_FALSE(store_->Delete(987654321));
  EXPECT_EQ(Names(store_->Top("", 100, 0)), (std::vector<std::string>{"P3", "P1", "P0"}));
  EXPECT_EQ(store_->Count(""), 3);
  // Ids are not handed out again after a delete.
  ASSERT_EQ(IssueAndSubmit(*store_, "t9", Score("P9", 1)), SubmitResult::Stored);
  // The new row's id must exceed P3's, the highest id handed out before the delete.
  EXPECT_GT(store_->List(1)[0].id, newest[0].id);
}

TEST_P(StoreTest, ASecondStoreOnTheSameDatabaseSharesTokensAndScores) {
  // Two server processes behind one load balancer: the token from one, the result to the other.
  store_->IssueToken("shared", "10.1.1.1", kNow);
  // A separate Store on the same database, standing in for the second process.
  std::unique_ptr<Store> other = OpenStore(database_);
  EXPECT_EQ(other->Submit("shared", kNow, kMaxAge, Score("Ace", 77)), SubmitResult::Stored);
  // The token was spent through the other Store, so the spent state must live in the database and
  // not in either object.
  EXPECT_EQ(store_->Submit("shared", kNow, kMaxAge, Score("Ace", 77)), SubmitResult::SpentToken);
  EXPECT_EQ(Names(store_->Top("", 10, 0)), (std::vector<std::string>{"Ace"}));

  // And everything is still there after both are closed and the database is opened anew.
  other.reset();
  // Both stores are closed before reopening, so the count and the spent token below can come only
  // from what was written to the database.
  store_.reset();
  store_ = OpenStore(database_);
  EXPECT_EQ(store_->Count(""), 1);
  EXPECT_EQ(store_->Submit("shared", kNow, kMaxAge, Score("Ace", 77)), SubmitResult::SpentToken);
}

TEST_P(StoreTest, RacingSubmissionsWithOneTokenStoreItOnce) {
  constexpr int kTokens = 40;
  // All 40 tokens are issued before any thread starts, so every thread can submit each of them.
  for (int i = 0; i < kTokens; ++i) store_->IssueToken("r" + std::to_string(i), "::1", kNow);
  std::unique_ptr<Store> other = OpenStore(database_);

  std::atomic<int> stored{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // Two threads share each Store object, so a single Store must also take concurrent calls from
    // several threads.
    Store& store = t % 2 == 0 ? *store_ : *other;
    threads.emplace_back([&store, &stored] {
      for (int i = 0; i < kTokens; ++i) {
        // Four threads each try all 40 tokens, 160 submissions in all. Exactly 40 may succeed, one
        // per token.
        if (store.Submit("r" + std::to_string(i), kNow, kMaxAge, Score("Ace", i)) ==
            SubmitResult::Stored) {
          ++stored;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(stored.load(), kTokens);
  // The count must agree with the successes. A submission that reported failure must have stored
  // nothing.
  EXPECT_EQ(store_->Count(""), kTokens);
}

// The table as a test sees it: every stored row, sorted as the world table must be.
class TableModel {
 public:
  // Rows come from the store itself through List, so the model holds the store's own ids and
  // created_unix values.
  void Add(const ScoreRow& row) { rows_.push_back(row); }
  // Drops every row with this id. An id not present leaves the model unchanged.
  void Remove(int64_t id) {
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(),
                               [id](const ScoreRow& row) { return row.id == id; }),
                rows_.end());
  }
  // Builds the expected page. It filters by country (an empty country keeps all rows), then sorts
  // by score descending, created_unix ascending and id ascending, then skips offset rows and takes
  // up to limit.
  std::vector<int64_t> Ids(const std::string& country, int limit, int offset) const {
    std::vector<ScoreRow> rows;
    for (const ScoreRow& row : rows_) {
      if (country.empty() || row.country == country) rows.push_back(row);
    }
    // Negating the score makes the ascending tuple order put higher scores first, while time and
    // id still break ties in ascending order.
    std::sort(rows.begin(), rows.end(), [](const ScoreRow& a, const ScoreRow& b) {
      return std::make_tuple(-a.score, a.created_unix, a.id) <
             std::make_tuple(-b.score, b.created_unix, b.id);
    });
    std::vector<int64_t> ids;
    // An offset at or beyond the filtered size never enters the loop, so a page past the end is
    // empty.
    for (size_t i = static_cast<size_t>(offset); i < rows.size() && ids.size() < size_t(limit); ++i) {
      ids.push_back(rows[i].id);
    }
    return ids;
  }
  int64_t Count(const std::string& country) const {
    // A limit of 1 << 30 takes every filtered row, so the page size equals the filtered count.
    return static_cast<int64_t>(Ids(country, 1 << 30, 0).size());
  }

 private:
  std::vector<ScoreRow> rows_;
};

// Compares by id rather than name, so two rows with the same content and different ids are told
// apart.
std::vector<int64_t> Ids(const std::vector<ScoreRow>& rows) {
  std::vector<int64_t> ids;
  for (const ScoreRow& row : rows) ids.push_back(row.id);
  return ids;
}

// Every page of every filter, compared with the model: first, middle and last pages, the
// page just past the end, and the counts.
void ExpectTheTableIs(Store& store, const TableModel& model, const std::string& when) {
  // "Atlantis" is never stored, so it checks that a filter with no rows gives an empty page and a
  // zero count.
  for (const std::string country : {"", "Peru", "Chile", "Atlantis"}) {
    EXPECT_EQ(store.Count(country), model.Count(country)) << when << " " << country;
    const int rows = static_cast<int>(model.Count(country));
    for (const int limit : {1, 7, 100}) {
      // Offsets step by the limit up to one page past the end. With 15 rows and limit 7, offsets
      // 0, 7, 14 and 21 are checked, and 21 must be empty.
      for (int offset = 0; offset <= rows + limit; offset += limit) {
        EXPECT_EQ(Ids(store.Top(country, limit, offset)), model.Ids(country, limit, offset))
            << when << ": country \"" << country << "\", limit " << limit << ", offset "
            << offset;
      }
    }
  }
}

TEST_P(StoreTest, PagesAndCountsFollowTheRowsThroughTiesAndDeletes) {
  // The empty store: zero counts and empty pages, with and without a filter.
  EXPECT_EQ(store_->Count(""), 0);
  EXPECT_EQ(store_->Count("Peru"), 0);
  EXPECT_TRUE(store_->Top("", 100, 0).empty());
  EXPECT_TRUE(store_->Top("Peru", 100, 0).empty());

  // 60 rows with many ties: 5 scores, 3 submission times, 4 countries ("" is a country too).
  const char* const countries[] = {"Peru", "Chile", "", "Peru"};
  TableModel model;
  for (int i = 0; i < 60; ++i) {
    // (i * 7) % 3 spreads the rows over kNow, kNow + 1 and kNow + 2. For example, i = 1 gives kNow
    // + 1 and i = 2 gives kNow + 2.
    const int64_t at = kNow + (i * 7) % 3;
    const std::string token = "tie" + std::to_string(i);
    store_->IssueToken(token, "127.0.0.1", at);
    // (i * 13) % 5 * 100 gives scores 0 to 400, so i = 1 scores 300. With four countries by i % 4,
    // "Peru" gets 30 rows, and "Chile" and "" get 15 each.
    const NewScore score = Score("P" + std::to_string(i), (i * 13) % 5 * 100, countries[i % 4]);
    ASSERT_EQ(store_->Submit(token, at, kMaxAge, score), SubmitResult::Stored);
    // The newest row is the one just stored. The name check makes sure of that before its id and
    // created_unix go into the model.
    ScoreRow row = store_->List(1)[0];
    ASSERT_EQ(row.name, score.name);
    model.Add(row);
  }
  ExpectTheTableIs(*store_, model, "after 60 submissions");

  // Rows of every rank and country go: the first, one in the middle of a tie, the last.
  std::vector<int64_t> gone = model.Ids("", 1, 0);
  // Rank 31 of 60 falls inside a run of tied rows, so removing it shifts every later page by one.
  gone.push_back(model.Ids("", 1, 31)[0]);
  gone.push_back(model.Ids("", 1, 59)[0]);
  gone.push_back(model.Ids("Chile", 1, 3)[0]);
  // Store and model are changed in step, so the full comparison that follows checks every page
  // after all four deletes.
  for (const int64_t id : gone) {
    ASSERT_TRUE(store_->Delete(id));
    model.Remove(id);
  }
  ExpectTheTableIs(*store_, model, "after 4 deletes");

  // Every row of one country: its count drops to 0, the others keep theirs.
  for (const int64_t id : model.Ids("Chile", 100, 0)) {
    ASSERT_TRUE(store_->Delete(id));
    model.Remove(id);
  }
  ExpectTheTableIs(*store_, model, "after Chile's rows went");
  // A score of 250 falls between the table's steps of 100, so the returning Chile row lands
  // between existing ranks rather than in a tie.
  ASSERT_EQ(IssueAndSubmit(*store_, "back", Score("Back", 250, "Chile")), SubmitResult::Stored);
  model.Add(store_->List(1)[0]);
  ExpectTheTableIs(*store_, model, "after Chile came back");
}

// A replay belongs to the row its token stored, and to no other: one per row, whatever its
// verdict. Only a verified row is listed, counted and downloadable as verified.
TEST_P(StoreTest, AReplayIsClaimedOnceForItsRowAndOnlyAVerifiedOneCounts) {
  ASSERT_EQ(IssueAndSubmit(*store_, "good", Score("Ace", 300, "Peru")), SubmitResult::Stored);
  ASSERT_EQ(IssueAndSubmit(*store_, "bad", Score("Bo", 200, "Chile")), SubmitResult::Stored);
  ASSERT_EQ(IssueAndSubmit(*store_, "none", Score("Cy", 100, "Peru")), SubmitResult::Stored);
  // Issued but never submitted, so no row belongs to it. A claim with it is refused as unknown.
  store_->IssueToken("unspent", "127.0.0.1", kNow);

  // Built with an explicit length of 14, so the embedded NUL and the high byte are kept. The bytes
  // must come back exactly.
  const std::string bytes("SMRP\0\x01\xff replay", 14);
  ScoreRow row;
  // Claims take their arrival time in milliseconds, hence kNow * 1000.
  EXPECT_EQ(store_->ClaimReplay("nosuch", bytes, kNow * 1000, &row), ReplayClaim::UnknownToken);
  EXPECT_EQ(store_->ClaimReplay("unspent", bytes, kNow * 1000, &row), ReplayClaim::UnknownToken);
  ASSERT_EQ(store_->ClaimReplay("good", bytes, kNow * 1000, &row), ReplayClaim::Claimed);
  EXPECT_EQ(row.name, "Ace");
  EXPECT_EQ(row.score, 300);
  const int64_t good = row.id;
  // A second claim for the row is refused even with different bytes. The first claim keeps the
  // row.
  EXPECT_EQ(store_->ClaimReplay("good", "another", kNow * 1000, &row), ReplayClaim::Taken);
  ASSERT_EQ(store_->ClaimReplay("bad", "edited", kNow * 1000, &row), ReplayClaim::Claimed);
  const int64_t bad = row.id;
  // Being checked is not verified.
  EXPECT_EQ(store_->Count("", Rows::Verified), 0);
  // A claimed replay awaiting its verdict cannot be downloaded.
  EXPECT_FALSE(store_->Replay(good));

  store_->FinishReplay(good, true);
  store_->FinishReplay(bad, false);
  // A row whose replay was judged refused still counts as claimed. It cannot be retried with new
  // bytes.
  EXPECT_EQ(store_->ClaimReplay("bad", "again", kNow * 1000, &row), ReplayClaim::Taken);
  // A verdict for a row that is not waiting for one changes nothing.
  store_->FinishReplay(bad, true);
  store_->FinishReplay(store_->Top("Peru", 1, 1)[0].id, true);
  // Both claimed replays now have verdicts, so none is left waiting.
  EXPECT_TRUE(store_->ClaimedReplays().empty());

  // Only the verified replay is returned, and byte for byte, including the NUL.
  EXPECT_EQ(store_->Replay(good), bytes);
  EXPECT_FALSE(store_->Replay(bad));
  const std::vector<ScoreRow> verified = store_->Top("", 10, 0, Rows::Verified);
  EXPECT_EQ(Names(verified), std::vector<std::string>{"Ace"});
  EXPECT_TRUE(verified[0].verified);
  EXPECT_EQ(Names(store_->Top("Peru", 10, 0, Rows::Verified)), std::vector<std::string>{"Ace"});
  EXPECT_TRUE(store_->Top("Chile", 10, 0, Rows::Verified).empty());
  const std::vector<ScoreRow> all = store_->Top("", 10, 0);
  ASSERT_EQ(Names(all), (std::vector<std::string>{"Ace", "Bo", "Cy"}));
  // The unfiltered table still lists unverified rows, each carrying its own verified flag.
  EXPECT_EQ((std::vector<bool>{all[0].verified, all[1].verified, all[2].verified}),
            (std::vector<bool>{true, false, false}));
  EXPECT_EQ(store_->Count("", Rows::Verified), 1);
  EXPECT_EQ(store_->Count("Peru", Rows::Verified), 1);
  EXPECT_EQ(store_->Count("Chile", Rows::Verified), 0);
  EXPECT_EQ(store_->Count(""), 3);

  // A deleted row takes its replay and its count along; its token finds no row any more.
  EXPECT_TRUE(store_->Delete(good));
  EXPECT_FALSE(store_->Replay(good));
  EXPECT_EQ(store_->Count("", Rows::Verified), 0);
  EXPECT_EQ(store_->Count("Peru", Rows::Verified), 0);
  // With its row gone, the token "good" no longer leads to a row, so a claim with it is unknown
  // rather than taken.
  EXPECT_EQ(store_->ClaimReplay("good", bytes, kNow * 1000, &row), ReplayClaim::UnknownToken);
}

// A replay waiting for its verdict is kept with its row: a server stopped in the middle of
// checking it finds it again when it reopens the store, and checks it then.
TEST_P(StoreTest, ClaimedReplaysOutliveTheStoreUntilTheirVerdict) {
  ASSERT_EQ(IssueAndSubmit(*store_, "first", Score("Ace", 300, "Peru")), SubmitResult::Stored);
  ASSERT_EQ(IssueAndSubmit(*store_, "second", Score("Bo", 200, "Chile")), SubmitResult::Stored);
  ASSERT_EQ(IssueAndSubmit(*store_, "unsent", Score("Cy", 100)), SubmitResult::Stored);
  // The second payload is 70000 bytes, more than 65536, so a large replay must also survive
  // storage unchanged.
  const std::string first_bytes("SMRP\0first", 10), second_bytes(70000, '\xa5');
  ScoreRow first, second;
  // Each keeps the time it arrived: a check made after a restart goes by it.
  ASSERT_EQ(store_->ClaimReplay("first", first_bytes, kNow * 1000 + 1, &first),
            ReplayClaim::Claimed);
  ASSERT_EQ(store_->ClaimReplay("second", second_bytes, kNow * 1000 + 2, &second),
            ReplayClaim::Claimed);

  // Replaces the Store with a fresh one on the same database. The waiting replays must be found in
  // the database.
  store_ = OpenStore(database_);
  // The replays come back in the order first, second, which here is both claim order and id order.
  std::vector<ClaimedReplay> left = store_->ClaimedReplays();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].row.id, first.id);
  EXPECT_EQ(left[0].row.name, "Ace");
  EXPECT_EQ(left[0].row.score, 300);
  EXPECT_EQ(left[0].bytes, first_bytes);
  EXPECT_EQ(left[0].arrived_ms, kNow * 1000 + 1);
  EXPECT_EQ(left[1].row.id, second.id);
  EXPECT_EQ(left[1].row.country, "Chile");
  EXPECT_EQ(left[1].bytes, second_bytes);
  EXPECT_EQ(left[1].arrived_ms, kNow * 1000 + 2);
  // Waiting is still not verified, and a second replay for the row is still refused.
  EXPECT_FALSE(store_->Replay(first.id));
  // A claim made before the reopen still blocks a new one.
  EXPECT_EQ(store_->ClaimReplay("first", "another", kNow * 1000, &first), ReplayClaim::Taken);

  // Once judged, a replay is no longer left over; a verified one stays downloadable.
  store_->FinishReplay(first.id, true);
  left = store_->ClaimedReplays();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].row.id, second.id);
  // A refused verdict also takes the replay off the waiting list.
  store_->FinishReplay(second.id, false);
  EXPECT_TRUE(store_->ClaimedReplays().empty());
  EXPECT_EQ(store_->Replay(first.id), first_bytes);
  EXPECT_FALSE(store_->Replay(second.id));
}

TEST_P(StoreTest, RacingReplaysForOneRowClaimItOnce) {
  ASSERT_EQ(IssueAndSubmit(*store_, "tok", Score("Ace", 300)), SubmitResult::Stored);
  std::atomic<int> claimed{0};
  std::vector<std::thread> racers;
  for (int i = 0; i < 8; ++i) {
    // Each racer opens its own Store, like separate processes. The counter is atomic because the
    // threads update it together.
    racers.emplace_back([&] {
      std::unique_ptr<Store> store = OpenStore(database_);
      ScoreRow row;
      if (store->ClaimReplay("tok", "replay", kNow * 1000, &row) == ReplayClaim::Claimed) ++claimed;
    });
  }
  for (std::thread& racer : racers) racer.join();
  // Eight claimers, exactly one success.
  EXPECT_EQ(claimed, 1);
}

TEST_P(StoreTest, TokensOlderThanADayAreForgottenWhenNewOnesAreIssued) {
  // Two days old. The ten-day max_age in the Submit below would accept it by age, so an unknown
  // result shows the token itself was removed.
  store_->IssueToken("ancient", "127.0.0.1", kNow - 2 * 24 * 3600);
  // Issuing a new token is the moment older tokens are forgotten. "ancient" is issued first, so
  // this call removes it.
  store_->IssueToken("fresh", "127.0.0.1", kNow);
  EXPECT_EQ(store_->Submit("ancient", kNow, 10 * 24 * 3600, Score("Ace", 1)),
            SubmitResult::UnknownToken);
  EXPECT_EQ(store_->Submit("fresh", kNow, kMaxAge, Score("Ace", 1)), SubmitResult::Stored);
}

// Game tickets. Hex names as the server draws them; the times are the server's ms.
constexpr int64_t kNowMs = kNow * 1000;

std::string TicketName(int n) {
  // Prefixes 32 zeros and keeps the last 32 characters. n = 7 gives 31 zeros then "7", and n = 105
  // gives 29 zeros then "105". Each distinct n gives a distinct 32-character name.
  std::string name = "00000000000000000000000000000000" + std::to_string(n);
  return name.substr(name.size() - 32);
}
// A 64-character hex string used as the digest in progress reports.
const std::string kDigest(64, 'a');

// A row whose replay is being checked, claimed through its token.
ScoreRow CheckingRow(Store& store, const std::string& token, int64_t score) {
  // Uses EXPECT rather than ASSERT because googletest's ASSERT macros can only be used in
  // functions returning void.
  EXPECT_EQ(IssueAndSubmit(store, token, Score("Ace", score)), SubmitResult::Stored);
  ScoreRow row;
  // Returns the row filled in by the claim, so the caller has its id for SettleReplay.
  EXPECT_EQ(store.ClaimReplay(token, "replay of " + token, kNowMs, &row), ReplayClaim::Claimed);
  return row;
}

// One address holds at most kMaxOpenTicketsPerAddress unused, unexpired tickets; spent or
// expired ones make room, and a day after its issue a ticket is forgotten with its reports.
TEST_P(StoreTest, TicketsAreBoundedPerAddressAndForgottenAfterADay) {
  for (int n = 0; n < kMaxOpenTicketsPerAddress; ++n) {
    // Issue times step by one millisecond from kNowMs. Each ticket's expiry depends on its own
    // issue time.
    ASSERT_EQ(store_->IssueTicket(TicketName(n), 7, "10.0.0.1", kNowMs + n), TicketIssue::Issued);
  }
  EXPECT_EQ(store_->IssueTicket(TicketName(100), 7, "10.0.0.1", kNowMs + 20), TicketIssue::TooMany);
  // A refused ticket is not stored at all.
  EXPECT_FALSE(store_->Ticket(TicketName(100)));
  // The limit is per address. Another address is unaffected.
  EXPECT_EQ(store_->IssueTicket(TicketName(101), 7, "10.0.0.2", kNowMs + 20), TicketIssue::Issued);
  // Spending one makes room for one.
  const ScoreRow row = CheckingRow(*store_, "tok", 100);
  // A verified verdict with ticket 0 spends it, and a spent ticket no longer counts as open.
  ASSERT_EQ(store_->SettleReplay(row.id, {ReplayState::Verified, "", TicketName(0)}).state,
            ReplayState::Verified);
  EXPECT_EQ(store_->IssueTicket(TicketName(102), 7, "10.0.0.1", kNowMs + 30), TicketIssue::Issued);
  EXPECT_EQ(store_->IssueTicket(TicketName(103), 7, "10.0.0.1", kNowMs + 40), TicketIssue::TooMany);
  // Once the first ones have expired, they hold no room either.
  EXPECT_EQ(store_->IssueTicket(TicketName(104), 7, "10.0.0.1", kNowMs + kTicketLifetimeMs + 1),
            TicketIssue::Issued);

  // Gives ticket 101 a report, so forgetting it must also remove its reports.
  ASSERT_EQ(store_->AddProgress(TicketName(101), 64, kDigest, kNowMs + 50), ProgressResult::Stored);
  // Just over a day after kNowMs. Tickets 0 and 101, issued at kNowMs and kNowMs + 20, are then
  // more than a day old. Issuing ticket 105 is what forgets them.
  const int64_t next_day = kNowMs + 24 * 3600 * 1000 + 100;
  ASSERT_EQ(store_->IssueTicket(TicketName(105), 9, "10.0.0.3", next_day), TicketIssue::Issued);
  EXPECT_FALSE(store_->Ticket(TicketName(0)));
  EXPECT_FALSE(store_->Ticket(TicketName(101)));
  // A ticket issued again under a forgotten name starts without the old reports.
  ASSERT_EQ(store_->IssueTicket(TicketName(101), 3, "10.0.0.3", next_day), TicketIssue::Issued);
  ASSERT_TRUE(store_->Ticket(TicketName(101)));
  EXPECT_TRUE(store_->Ticket(TicketName(101))->reports.empty());
  const std::optional<TicketRecord> kept = store_->Ticket(TicketName(105));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->seed, 9u);
  EXPECT_EQ(kept->issued_ms, next_day);
  // A spent_on of 0 means the ticket has verified no row yet.
  EXPECT_EQ(kept->spent_on, 0);
}

TEST_P(StoreTest, ProgressReportsAreKeptForLiveTicketsOnly) {
  // The largest 32-bit unsigned seed must round-trip unchanged.
  ASSERT_EQ(store_->IssueTicket(TicketName(1), 0xFFFFFFFFu, "10.0.0.1", kNowMs),
            TicketIssue::Issued);
  ASSERT_EQ(store_->IssueTicket(TicketName(2), 5, "10.0.0.1", kNowMs), TicketIssue::Issued);
  const std::string other(64, 'b');
  EXPECT_EQ(store_->AddProgress(TicketName(1), 640, kDigest, kNowMs + 10000),
            ProgressResult::Stored);
  EXPECT_EQ(store_->AddProgress(TicketName(1), 1280, other, kNowMs + 20000),
            ProgressResult::Stored);
  EXPECT_EQ(store_->AddProgress(TicketName(9), 640, kDigest, kNowMs + 10000),
            ProgressResult::UnknownTicket);
  // Expired at the moment the report arrives: as unknown.
  EXPECT_EQ(store_->AddProgress(TicketName(1), 1920, kDigest, kNowMs + kTicketLifetimeMs),
            ProgressResult::UnknownTicket);
  const std::optional<TicketRecord> record = store_->Ticket(TicketName(1));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->seed, 0xFFFFFFFFu);
  // Reports are kept in arrival order, each with its frames, digest and server time.
  ASSERT_EQ(record->reports.size(), 2u);
  EXPECT_EQ(record->reports[0].frames, 640u);
  EXPECT_EQ(record->reports[0].digest, kDigest);
  EXPECT_EQ(record->reports[0].server_ms, kNowMs + 10000);
  EXPECT_EQ(record->reports[1].frames, 1280u);
  EXPECT_EQ(record->reports[1].digest, other);

  // A ticket takes kMaxReportsPerTicket reports, then no more.
  for (int n = 0; n < kMaxReportsPerTicket; ++n) {
    ASSERT_EQ(store_->AddProgress(TicketName(2), static_cast<uint32_t>(n), kDigest, kNowMs + n),
              ProgressResult::Stored);
  }
  // Once the limit is reached, further reports are refused and the stored count stays at the
  // limit.
  EXPECT_EQ(store_->AddProgress(TicketName(2), 1, kDigest, kNowMs + 5000), ProgressResult::TooMany);
  EXPECT_EQ(store_->Ticket(TicketName(2))->reports.size(),
            static_cast<size_t>(kMaxReportsPerTicket));

  // A spent ticket's game is over.
  const ScoreRow row = CheckingRow(*store_, "tok", 100);
  ASSERT_EQ(store_->SettleReplay(row.id, {ReplayState::Verified, "", TicketName(1)}).state,
            ReplayState::Verified);
  // Ticket 1 is still within its lifetime here. It is refused only because a verdict spent it.
  EXPECT_EQ(store_->AddProgress(TicketName(1), 1920, kDigest, kNowMs + 30000),
            ProgressResult::SpentTicket);
}

// A ticket verifies one row: the second row to pass with it is refused, saying which row has
// it. Under review spends it too; the operator's decision then spends nothing new.
TEST_P(StoreTest, AVerdictSpendsItsTicketOnceAndReviewIsTheOperators) {
  ASSERT_EQ(store_->IssueTicket(TicketName(1), 1, "10.0.0.1", kNowMs), TicketIssue::Issued);
  ASSERT_EQ(store_->IssueTicket(TicketName(2), 2, "10.0.0.1", kNowMs), TicketIssue::Issued);
  const ScoreRow first = CheckingRow(*store_, "first", 300);
  const ScoreRow copy = CheckingRow(*store_, "copy", 300);
  const ScoreRow great = CheckingRow(*store_, "great", 900);
  const ScoreRow refused = CheckingRow(*store_, "refused", 100);

  // The verdict names the ticket the replay was played with. SettleReplay spends it on first.
  ReplayVerdict settled =
      store_->SettleReplay(first.id, {ReplayState::Verified, "", TicketName(1)});
  EXPECT_EQ(settled.state, ReplayState::Verified);
  // Asked to verify copy with an already spent ticket, the store answers Refused and names the row
  // that spent it.
  settled = store_->SettleReplay(copy.id, {ReplayState::Verified, "", TicketName(1)});
  EXPECT_EQ(settled.state, ReplayState::Refused);
  EXPECT_EQ(settled.reason,
            "this game's ticket was already spent on score " + std::to_string(first.id));
  EXPECT_EQ(store_->Ticket(TicketName(1))->spent_on, first.id);
  // A refused replay spends nothing, and a row judged once is not judged again.
  settled = store_->SettleReplay(refused.id, {ReplayState::Refused, "the clock steps", ""});
  EXPECT_EQ(settled.state, ReplayState::Refused);
  // refused has been judged, so a second verdict returns None and spends nothing, and ticket 2
  // stays unspent.
  EXPECT_EQ(store_->SettleReplay(refused.id, {ReplayState::Verified, "", TicketName(2)}).state,
            ReplayState::None);
  EXPECT_EQ(store_->Ticket(TicketName(2))->spent_on, 0);
  // A row sent to review spends its ticket just as verification does.
  settled = store_->SettleReplay(great.id, {ReplayState::UnderReview, "too good", TicketName(2)});
  EXPECT_EQ(settled.state, ReplayState::UnderReview);
  EXPECT_EQ(store_->Ticket(TicketName(2))->spent_on, great.id);

  // A row under review is neither counted nor downloadable as verified.
  EXPECT_EQ(store_->Count("", Rows::Verified), 1);
  EXPECT_EQ(Names(store_->Top("", 10, 0, Rows::Verified)), std::vector<std::string>{"Ace"});
  EXPECT_TRUE(store_->Replay(first.id));
  EXPECT_FALSE(store_->Replay(copy.id));
  EXPECT_FALSE(store_->Replay(great.id));
  std::vector<std::tuple<int64_t, ReplayState, std::string>> listed;
  // The four newest rows, newest first: refused, great, copy, first. This is the reverse of the
  // order CheckingRow made them.
  for (const ScoreRow& row : store_->List(4)) {
    listed.emplace_back(row.id, row.replay, row.replay_reason);
  }
  EXPECT_EQ(listed, (std::vector<std::tuple<int64_t, ReplayState, std::string>>{
                        {refused.id, ReplayState::Refused, "the clock steps"},
                        {great.id, ReplayState::UnderReview, "too good"},
                        {copy.id, ReplayState::Refused,
                         "this game's ticket was already spent on score " +
                             std::to_string(first.id)},
                        {first.id, ReplayState::Verified, ""}}));
  // great's 900 tops the full table even while under review.
  const std::vector<ScoreRow> all = store_->Top("", 10, 0);
  ASSERT_EQ(all[0].id, great.id);
  EXPECT_EQ(all[0].replay, ReplayState::UnderReview);
  EXPECT_FALSE(all[0].verified);

  // Only a row under review can be reviewed. A verified row, an id never handed out, and a row
  // already reviewed are each refused with their own result.
  EXPECT_EQ(store_->Review(first.id, true), ReviewResult::NotUnderReview);
  EXPECT_EQ(store_->Review(great.id + 100, true), ReviewResult::NoSuchRow);
  EXPECT_EQ(store_->Review(great.id, true), ReviewResult::Done);
  EXPECT_EQ(store_->Review(great.id, false), ReviewResult::NotUnderReview);
  // Approval makes great verified, downloadable and counted, without spending another ticket.
  EXPECT_EQ(store_->Count("", Rows::Verified), 2);
  EXPECT_EQ(store_->Replay(great.id), "replay of great");
  EXPECT_EQ(store_->List(4)[1].replay, ReplayState::Verified);

  const ScoreRow doubtful = CheckingRow(*store_, "doubtful", 5000);
  ASSERT_EQ(store_->IssueTicket(TicketName(3), 3, "10.0.0.1", kNowMs), TicketIssue::Issued);
  ASSERT_EQ(store_->SettleReplay(doubtful.id, {ReplayState::UnderReview, "too good", TicketName(3)})
                .state,
            ReplayState::UnderReview);
  // Rejection refuses the row with the fixed reason "rejected by the operator" and leaves the
  // verified count at 2.
  EXPECT_EQ(store_->Review(doubtful.id, false), ReviewResult::Done);
  EXPECT_EQ(store_->List(1)[0].replay, ReplayState::Refused);
  EXPECT_EQ(store_->List(1)[0].replay_reason, "rejected by the operator");
  EXPECT_FALSE(store_->Replay(doubtful.id));
  EXPECT_EQ(store_->Count("", Rows::Verified), 2);
}

// Two rows whose replays carry one ticket, judged at once by two stores on one database (two
// server processes): exactly one of them verifies.
TEST_P(StoreTest, RowsRacingForOneTicketVerifyOne) {
  ASSERT_EQ(store_->IssueTicket(TicketName(1), 1, "10.0.0.1", kNowMs), TicketIssue::Issued);
  std::vector<ScoreRow> rows;
  // Six rows wait for a verdict, all to be settled with the same ticket.
  for (int n = 0; n < 6; ++n) rows.push_back(CheckingRow(*store_, "tok" + std::to_string(n), 10));
  std::atomic<int> verified{0};
  std::vector<std::thread> racers;
  for (const ScoreRow& row : rows) {
    // The row id is captured by value, and each racer opens its own Store on the shared database.
    racers.emplace_back([&, id = row.id] {
      std::unique_ptr<Store> store = OpenStore(database_);
      if (store->SettleReplay(id, {ReplayState::Verified, "", TicketName(1)}).state ==
          ReplayState::Verified) {
        ++verified;
      }
    });
  }
  for (std::thread& racer : racers) racer.join();
  // Exactly one verdict may spend the ticket. The others come back refused, and the table counts
  // one verified row.
  EXPECT_EQ(verified, 1);
  EXPECT_EQ(store_->Count("", Rows::Verified), 1);
}

// Runs every StoreTest test with the SqliteBackend parameter. BackendName supplies the instance's
// name.
INSTANTIATE_TEST_SUITE_P(Sqlite, StoreTest, ::testing::Values(SqliteBackend()), BackendName);

// An upload's head is answered from this look before its body is read: it must agree with
// the claim that follows, and claim nothing itself.
TEST_P(StoreTest, ReplayWantedAnswersAsTheClaimWouldAndClaimsNothing) {
  for (const char* token : {"fresh", "checking", "verified", "refused", "deleted"}) {
    ASSERT_EQ(IssueAndSubmit(*store_, token, Score("Ace", 300, "Peru")), SubmitResult::Stored);
  }
  // "deleted" was stored last, so it is the newest row.
  const int64_t deleted = store_->List(1)[0].id;
  store_->IssueToken("unspent", "127.0.0.1", kNow);
  ScoreRow row;
  for (const char* token : {"checking", "verified", "refused"}) {
    ASSERT_EQ(store_->ClaimReplay(token, token, kNow * 1000, &row), ReplayClaim::Claimed);
    // "verified" and "refused" get verdicts chosen by the token's first letter, and "checking"
    // stays waiting.
    if (std::string(token) != "checking") store_->FinishReplay(row.id, token[0] == 'v');
  }
  ASSERT_TRUE(store_->Delete(deleted));

  struct Case {
    const char* token;
    ReplayClaim wanted;
  };
  // One case for each state a token can be in: never issued, issued but unspent, row deleted,
  // unclaimed, waiting, verified and refused.
  const Case cases[] = {
      {"nosuch", ReplayClaim::UnknownToken},  {"unspent", ReplayClaim::UnknownToken},
      {"deleted", ReplayClaim::UnknownToken}, {"fresh", ReplayClaim::Claimed},
      {"checking", ReplayClaim::Taken},       {"verified", ReplayClaim::Taken},
      {"refused", ReplayClaim::Taken},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    // The waiting count before the look. It must be the same after two looks.
    const size_t waiting = store_->ClaimedReplays().size();
    EXPECT_EQ(store_->ReplayWanted(c.token), c.wanted);
    EXPECT_EQ(store_->ReplayWanted(c.token), c.wanted);  // the look changed nothing
    EXPECT_EQ(store_->ClaimedReplays().size(), waiting);
    // The real claim must agree with the look. For "fresh" this claim is the first to take the
    // row.
    EXPECT_EQ(store_->ClaimReplay(c.token, "replay", kNow * 1000, &row), c.wanted);
  }
  // The claim in the loop took "fresh", so the look now reports it as taken.
  EXPECT_EQ(store_->ReplayWanted("fresh"), ReplayClaim::Taken);
}

}  // namespace
}  // namespace starmoat::server
