/*
 * Maps replay states to and from the numbers both databases store, and picks the store
 * implementation that a database string names.
 */
#include "store.h"

#include "postgres_store.h"
#include "sqlite_store.h"

namespace starmoat::server {

Store::~Store() = default;

int64_t StateNumber(ReplayState state) {
  switch (state) {
    case ReplayState::None: return kReplayNone;
    case ReplayState::Checking: return kReplayChecking;
    case ReplayState::Verified: return kReplayVerified;
    case ReplayState::Refused: return kReplayRefused;
    case ReplayState::UnderReview: return kReplayUnderReview;
  }
  // Reached only for a value outside the enum, which is stored as refused.
  return kReplayRefused;
}

ReplayState StateOf(int64_t number) {
  switch (number) {
    case kReplayNone: return ReplayState::None;
    case kReplayChecking: return ReplayState::Checking;
    case kReplayVerified: return ReplayState::Verified;
    case kReplayUnderReview: return ReplayState::UnderReview;
    // Any unknown number, say 7, reads back as Refused, so an unexpected column value never counts
    // as verified.
    default: return ReplayState::Refused;
  }
}

namespace {

bool IsPostgresUrl(const std::string& database) {
  // rfind from position 0 matches only at the start, so this is a case-sensitive prefix test.
  return database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0;
}

}  // namespace

std::unique_ptr<Store> OpenStore(const std::string& database, OpenMode mode) {
  if (IsPostgresUrl(database)) return std::make_unique<PostgresStore>(database, mode);
  // Every other string is taken as an SQLite file path.
  return std::make_unique<SqliteStore>(database, mode);
}

}  // namespace starmoat::server
