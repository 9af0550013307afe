// What only the SQLite store does: its file on disk, and files that are not its own.
#include <sqlite3.h>

#include <fstream>

#include "server/store_suite.h"
#include "sqlite_store.h"

namespace starmoat::server {
namespace {

class SqliteFile : public ::testing::Test {
 protected:
  void SetUp() override { path_ = backend_.fresh_database(); }
  void TearDown() override { backend_.drop_database(path_); }

  // Runs SQL on the file with SQLite itself, as another program would.
  void Sql(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
  }
  std::string QueryText(const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(path_.c_str(), &db);
    sqlite3_stmt* statement = nullptr;
    std::string value = "<error>";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
  }
  // The StoreError OpenStore throws, or "" when it opens.
  std::string OpenError() { return OpenError(path_); }
  static std::string OpenError(const std::string& database) {
    try {
      OpenStore(database);
    } catch (const StoreError& error) {
      return error.what();
    }
    return "";
  }

  StoreBackend backend_ = SqliteBackend();
  std::string path_;
};

TEST_F(SqliteFile, ANewFileIsCreatedInWalModeAtTheCurrentSchemaVersion) {
  OpenStore(path_);
  EXPECT_EQ(QueryText("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(QueryText("SELECT version FROM schema_version"), "5");
  EXPECT_EQ(QueryText("PRAGMA application_id"), std::to_string(0x534D5343));
  // Opening again migrates nothing and keeps the one version row.
  OpenStore(path_);
  EXPECT_EQ(QueryText("SELECT count(*) FROM schema_version"), "1");
}

TEST_F(SqliteFile, FilesThatAreNotOursAreRefusedAndLeftAlone) {
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* error;  // part of the one-line message
  };
  const Case cases[] = {
      {"a text file", [&] { std::ofstream(path_) << "name,score\nAce,100\n" << std::string(600, 'x'); },
       "not a database"},
      {"another program's database", [&] { Sql("CREATE TABLE invoices (id INTEGER, total REAL);"); },
       "not a Starmoat score database"},
      {"a database with its own schema_version table",
       [&] { Sql("CREATE TABLE schema_version (version INTEGER); INSERT INTO schema_version VALUES (1);"); },
       "not a Starmoat score database"},
      {"another program's application id", [&] { Sql("PRAGMA application_id=1234;"); },
       "another program's file"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(path_);
    c.make();
    const auto before = std::filesystem::file_size(path_);
    const std::string error = OpenError();
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    EXPECT_NE(error.find(path_), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.what;
    EXPECT_EQ(std::filesystem::file_size(path_), before) << c.what;
    EXPECT_FALSE(std::filesystem::exists(path_ + "-wal")) << c.what;
  }
}

TEST_F(SqliteFile, ASchemaNewerThanThisProgramIsRefused) {
  OpenStore(path_);
  Sql("UPDATE schema_version SET version = 99;");
  EXPECT_NE(OpenError().find("schema version 99 is newer"), std::string::npos) << OpenError();
}

TEST_F(SqliteFile, AFolderThatDoesNotExistIsAnErrorNamingIt) {
  const std::string folder = std::filesystem::path(path_).parent_path() / "missing";
  const std::string error = OpenError(folder + "/x.sqlite");
  EXPECT_EQ(error, folder + ": no such folder for the database x.sqlite");
}

TEST_F(SqliteFile, ModerationOpensOnlyAStarmoatFileThatExists) {
  struct Case {
    const char* what;
    std::function<void()> make;  // null: no file at all
    OpenMode mode;
    const char* error;
  };
  const Case cases[] = {
      {"list, no file", nullptr, OpenMode::ReadOnly, "no such database file"},
      {"delete, no file", nullptr, OpenMode::Existing, "no such database file"},
      {"list, an empty file", [&] { std::ofstream{path_}; }, OpenMode::ReadOnly, "holds no scores"},
      {"delete, an empty file", [&] { std::ofstream{path_}; }, OpenMode::Existing, "holds no scores"},
      {"list, another program's database", [&] { Sql("CREATE TABLE invoices (id INTEGER);"); },
       OpenMode::ReadOnly, "not a Starmoat score database"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(path_);
    if (c.make) c.make();
    const bool existed = std::filesystem::exists(path_);
    const auto before = existed ? std::filesystem::file_size(path_) : 0;
    std::string error;
    try {
      OpenStore(path_, c.mode);
    } catch (const StoreError& e) {
      error = e.what();
    }
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    EXPECT_NE(error.find(path_), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(std::filesystem::exists(path_), existed) << c.what;
    if (existed) {
      EXPECT_EQ(std::filesystem::file_size(path_), before) << c.what;
    }
    EXPECT_FALSE(std::filesystem::exists(path_ + "-wal")) << c.what;
  }
}

TEST_F(SqliteFile, AReadOnlyStoreReadsAndNeverWrites) {
  {
    std::unique_ptr<Store> store = OpenStore(path_);
    store->IssueToken("t", "127.0.0.1", 1000);
    ASSERT_EQ(store->Submit("t", 1000, 900, {"Ace", "Peru", 7, "127.0.0.1"}),
              SubmitResult::Stored);
  }
  std::unique_ptr<Store> store = OpenStore(path_, OpenMode::ReadOnly);
  ASSERT_EQ(store->List(5).size(), 1u);
  EXPECT_EQ(store->Count("Peru"), 1);
  EXPECT_EQ(store->Top("", 10, 0)[0].name, "Ace");
  EXPECT_THROW(store->IssueToken("u", "127.0.0.1", 1000), StoreError);
  EXPECT_THROW(store->Delete(store->List(1)[0].id), StoreError);
  EXPECT_EQ(QueryText("SELECT count(*) FROM scores"), "1");
}

// The schema as the first release wrote it, with rows in it.
constexpr const char* kVersion1 =
    "PRAGMA application_id=1397576515;"
    "CREATE TABLE schema_version (version INTEGER NOT NULL);"
    "INSERT INTO schema_version VALUES (1);"
    "CREATE TABLE tokens (token TEXT PRIMARY KEY, address TEXT NOT NULL,"
    "  created_unix INTEGER NOT NULL, spent_unix INTEGER);"
    "CREATE INDEX tokens_by_age ON tokens (created_unix);"
    "CREATE TABLE scores (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL,"
    "  country TEXT NOT NULL, score INTEGER NOT NULL, created_unix INTEGER NOT NULL,"
    "  address TEXT NOT NULL);"
    "CREATE INDEX scores_by_rank ON scores (score DESC, created_unix, id);"
    "CREATE INDEX scores_by_country_rank ON scores (country, score DESC, created_unix, id);"
    "INSERT INTO scores (name, country, score, created_unix, address) VALUES"
    "  ('Ana', 'Peru', 30, 1000, '::1'), ('Ben', 'Chile', 20, 1000, '::1'),"
    "  ('Cy', 'Peru', 30, 1000, '::1'), ('Di', '', 10, 1000, '::1');";

TEST_F(SqliteFile, AVersion1FileIsMigratedWithItsRowsCounted) {
  Sql(kVersion1);
  std::unique_ptr<Store> store = OpenStore(path_);
  EXPECT_EQ(QueryText("SELECT version FROM schema_version"), "5");
  EXPECT_EQ(store->Count(""), 4);
  EXPECT_EQ(store->Count("Peru"), 2);
  EXPECT_EQ(store->Count("Chile"), 1);
  std::vector<std::string> names;
  for (const ScoreRow& row : store->Top("", 10, 0)) names.push_back(row.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Ana", "Cy", "Ben", "Di"}));
  // From here on the counts follow the rows.
  store->IssueToken("t", "127.0.0.1", 2000);
  ASSERT_EQ(store->Submit("t", 2000, 900, {"Ed", "Chile", 5, "127.0.0.1"}), SubmitResult::Stored);
  EXPECT_TRUE(store->Delete(store->Top("Peru", 1, 0)[0].id));
  EXPECT_EQ(store->Count(""), 4);
  EXPECT_EQ(store->Count("Peru"), 1);
  EXPECT_EQ(store->Count("Chile"), 2);
  // The old rows had no replay: none is verified, and a new row's replay is counted.
  EXPECT_EQ(store->Count("", Rows::Verified), 0);
  EXPECT_TRUE(store->Top("", 10, 0, Rows::Verified).empty());
  ScoreRow ed;
  ASSERT_EQ(store->ClaimReplay("t", "replay", 2000 * 1000, &ed), ReplayClaim::Claimed);
  store->FinishReplay(ed.id, true);
  EXPECT_EQ(store->Count("", Rows::Verified), 1);
  EXPECT_EQ(store->Count("Chile", Rows::Verified), 1);
}

TEST_F(SqliteFile, RowsChangedWithSqliteItselfAreCountedToo) {
  {
    std::unique_ptr<Store> store = OpenStore(path_);
    for (const char* token : {"a", "b", "c"}) {
      store->IssueToken(token, "127.0.0.1", 1000);
      store->Submit(token, 1000, 900, {"Ace", "Peru", 1, "127.0.0.1"});
    }
  }
  // What an operator might do in the sqlite3 shell.
  Sql("DELETE FROM scores WHERE id = (SELECT min(id) FROM scores);"
      "UPDATE scores SET country = 'Chile' WHERE id = (SELECT max(id) FROM scores);");
  std::unique_ptr<Store> store = OpenStore(path_);
  EXPECT_EQ(store->Count(""), 2);
  EXPECT_EQ(store->Count("Peru"), 1);
  EXPECT_EQ(store->Count("Chile"), 1);
  Sql("DELETE FROM scores;");
  EXPECT_EQ(store->Count(""), 0);
  EXPECT_EQ(store->Count("Chile"), 0);
}

TEST_F(SqliteFile, PostgresUrlsAreNotTakenForFileNames) {
  // Nothing listens on port 1: whatever the build supports, this cannot open, and the
  // message must not repeat the password.
  const std::string error = OpenError("postgresql://user:secret@127.0.0.1:1/scores");
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(error.find("secret"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists("postgresql:"));
}

}  // namespace
}  // namespace starmoat::server
