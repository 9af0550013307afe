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
  EXPECT_EQ(QueryText("SELECT version FROM schema_version"), "1");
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

TEST_F(SqliteFile, AFolderThatDoesNotExistIsAnError) {
  const std::string missing = std::filesystem::path(path_).parent_path() / "missing" / "x.sqlite";
  EXPECT_NE(OpenError(missing).find("unable to open"), std::string::npos) << OpenError(missing);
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
