// The storage suite against a real PostgreSQL, and what only the PostgreSQL store does: schema
// set-up by several processes at once, tables that are not ours, lost connections, bytes that
// are not UTF-8. ctest starts one throw-away cluster for all of these (pg_cluster.sh); each
// test gets a schema of its own in it, so tests running in parallel never see each other.
#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "server/store_suite.h"

namespace starmoat::server {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::string content = text.str();
  while (!content.empty() && (content.back() == '\n' || content.back() == ' ')) content.pop_back();
  return content;
}

// The cluster's URL, or "" with the reason why there is none.
std::string ClusterUrl(std::string* why_not) {
  if (const char* url = std::getenv("STARMOAT_TEST_POSTGRESQL_URL"); url && *url) return url;
  const char* state = std::getenv("STARMOAT_TEST_POSTGRESQL_STATE");
  if (!state || !*state) {
    *why_not = "no PostgreSQL cluster: run these tests through ctest, or under "
               "tests/server/pg_cluster.sh run -- ...";
    return "";
  }
  const std::string url = ReadFile(std::string(state) + "/url");
  if (url.empty()) {
    const std::string skip = ReadFile(std::string(state) + "/skip");
    *why_not = skip.empty() ? "the PostgreSQL cluster did not start" : skip;
  }
  return url;
}

// A connection of the test's own, apart from any store; quiet about notices such as the list
// of what DROP SCHEMA ... CASCADE dropped.
PGconn* Connect(const std::string& url) {
  PGconn* db = PQconnectdb(url.c_str());
  PQsetNoticeProcessor(db, [](void*, const char*) {}, nullptr);
  return db;
}

// Runs SQL on the cluster as the test's administrator.
void Admin(const std::string& url, const std::string& sql) {
  PGconn* db = Connect(url);
  ASSERT_EQ(PQstatus(db), CONNECTION_OK) << PQerrorMessage(db);
  PGresult* result = PQexec(db, sql.c_str());
  const ExecStatusType status = PQresultStatus(result);
  EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
      << sql << ": " << PQresultErrorMessage(result);
  PQclear(result);
  PQfinish(db);
}

std::string AdminText(const std::string& url, const std::string& sql) {
  PGconn* db = Connect(url);
  PGresult* result = PQexec(db, sql.c_str());
  std::string value = "<error: " + std::string(PQresultErrorMessage(result)) + ">";
  if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1) {
    value = PQgetvalue(result, 0, 0);
  }
  PQclear(result);
  PQfinish(db);
  return value;
}

// A new schema in the cluster; the returned URL makes it the connection's only schema and
// names the connections after it, so a test can find its own store's connections.
struct TestSchema {
  std::string admin_url, name, url;
};

TestSchema NewSchema(const std::string& admin_url) {
  static std::atomic<int> counter{0};
  TestSchema schema;
  schema.admin_url = admin_url;
  schema.name = "t" + std::to_string(getpid()) + "_" + std::to_string(counter++);
  schema.url = admin_url + (admin_url.find('?') == std::string::npos ? "?" : "&") +
               "options=-csearch_path%3D" + schema.name + "&application_name=" + schema.name;
  Admin(admin_url, "CREATE SCHEMA " + schema.name);
  return schema;
}

// The schema's name, taken back out of its URL.
std::string SchemaOf(const std::string& url) { return url.substr(url.rfind('=') + 1); }

}  // namespace

StoreBackend PostgresqlBackend() {
  return {
      "Postgresql",
      [] {
        std::string why_not;
        const std::string admin_url = ClusterUrl(&why_not);
        if (admin_url.empty()) {
          std::fprintf(stderr, "PostgreSQL store tests skipped: %s\n", why_not.c_str());
          return std::string();
        }
        return NewSchema(admin_url).url;
      },
      [](const std::string& url) {
        std::string why_not;
        Admin(ClusterUrl(&why_not), "DROP SCHEMA " + SchemaOf(url) + " CASCADE");
      },
  };
}

namespace {

INSTANTIATE_TEST_SUITE_P(Postgresql, StoreTest, ::testing::Values(PostgresqlBackend()),
                         BackendName);

class PostgresqlStore : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why_not;
    const std::string admin_url = ClusterUrl(&why_not);
    if (admin_url.empty()) GTEST_SKIP() << why_not;
    schema_ = NewSchema(admin_url);
  }
  void TearDown() override {
    if (!schema_.name.empty()) Admin(schema_.admin_url, "DROP SCHEMA " + schema_.name + " CASCADE");
  }
  // SQL in the test's schema.
  void Sql(const std::string& sql) { Admin(schema_.url, sql); }
  std::string SqlText(const std::string& sql) { return AdminText(schema_.url, sql); }
  // The StoreError OpenStore throws, or "" when it opens.
  std::string OpenError(const std::string& url) {
    try {
      OpenStore(url);
    } catch (const StoreError& e) {
      return e.what();
    }
    return "";
  }

  TestSchema schema_;
};

TEST_F(PostgresqlStore, ServersStartingAtOnceOnANewDatabaseCreateTheSchemaOnce) {
  std::vector<std::thread> starts;
  std::atomic<int> opened{0};
  for (int i = 0; i < 6; ++i) {
    starts.emplace_back([this, &opened] {
      if (OpenError(schema_.url).empty()) ++opened;
    });
  }
  for (std::thread& start : starts) start.join();
  EXPECT_EQ(opened.load(), 6);
  EXPECT_EQ(SqlText("SELECT version FROM starmoat_schema_version"), "5");
  EXPECT_EQ(SqlText("SELECT count(*) FROM starmoat_schema_version"), "1");
}

TEST_F(PostgresqlStore, TablesThatAreNotOursAreRefusedAndLeftAlone) {
  Sql("CREATE TABLE scores (who text); INSERT INTO scores VALUES ('theirs')");
  const std::string error = OpenError(schema_.url);
  EXPECT_NE(error.find("not ours"), std::string::npos) << error;
  EXPECT_EQ(SqlText("SELECT who FROM scores"), "theirs");
  EXPECT_EQ(SqlText("SELECT count(*) FROM pg_tables WHERE schemaname = current_schema()"), "1");
}

TEST_F(PostgresqlStore, ASchemaNewerThanOursIsRefused) {
  ASSERT_EQ(OpenError(schema_.url), "");
  Sql("UPDATE starmoat_schema_version SET version = 99");
  const std::string error = OpenError(schema_.url);
  EXPECT_NE(error.find("schema version 99 is newer"), std::string::npos) << error;
}

TEST_F(PostgresqlStore, AnUnreachableServerIsAOneLineErrorWithoutThePassword) {
  // Port 1 on the loopback: nothing listens there.
  const std::string error = OpenError("postgresql://scores:s3cretpw@127.0.0.1:1/scores");
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  EXPECT_EQ(error.find("s3cretpw"), std::string::npos) << error;
}

TEST_F(PostgresqlStore, ALostConnectionCostsOneCallAndTheStoreCarriesOn) {
  std::unique_ptr<Store> store = OpenStore(schema_.url);
  store->IssueToken("before", "127.0.0.1", 1000);
  // What a restart of the database or a network cut does to the pooled connection.
  Sql("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
      "WHERE application_name = '" + schema_.name + "' AND pid <> pg_backend_pid()");
  EXPECT_THROW(store->Count(""), StoreError);
  EXPECT_EQ(store->Submit("before", 1001, 900, {"Ace", "Peru", 5, "127.0.0.1"}),
            SubmitResult::Stored);
  EXPECT_EQ(store->Count(""), 1);
}

TEST_F(PostgresqlStore, ModerationNeverCreatesTablesAndListNeverWrites) {
  for (const OpenMode mode : {OpenMode::ReadOnly, OpenMode::Existing}) {
    std::string error;
    try {
      OpenStore(schema_.url, mode);
    } catch (const StoreError& e) {
      error = e.what();
    }
    EXPECT_NE(error.find("holds no Starmoat scores"), std::string::npos) << error;
    EXPECT_EQ(SqlText("SELECT count(*) FROM pg_tables WHERE schemaname = current_schema()"), "0");
  }
  OpenStore(schema_.url)->IssueToken("t", "127.0.0.1", 1000);
  std::unique_ptr<Store> reader = OpenStore(schema_.url, OpenMode::ReadOnly);
  EXPECT_EQ(reader->Count(""), 0);
  EXPECT_THROW(reader->Submit("t", 1000, 900, {"Ace", "Peru", 5, "127.0.0.1"}), StoreError);
  EXPECT_EQ(SqlText("SELECT count(*) FROM scores"), "0");
}

TEST_F(PostgresqlStore, AVersion1DatabaseIsMigratedWithItsRowsCounted) {
  // The schema as the first release created it, with rows in it.
  Sql("CREATE TABLE starmoat_schema_version (version bigint NOT NULL);"
      "INSERT INTO starmoat_schema_version VALUES (1);"
      "CREATE TABLE tokens (token bytea PRIMARY KEY, address text NOT NULL,"
      "  created_unix bigint NOT NULL, spent_unix bigint);"
      "CREATE INDEX tokens_by_age ON tokens (created_unix);"
      "CREATE TABLE scores (id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
      "  name bytea NOT NULL, country bytea NOT NULL, score bigint NOT NULL,"
      "  created_unix bigint NOT NULL, address text NOT NULL);"
      "CREATE INDEX scores_by_rank ON scores (score DESC, created_unix, id);"
      "CREATE INDEX scores_by_country_rank ON scores (country, score DESC, created_unix, id);"
      "INSERT INTO scores (name, country, score, created_unix, address)"
      "  SELECT convert_to('P' || i, 'UTF8'), convert_to(CASE WHEN i % 3 = 0 THEN 'Peru'"
      "    ELSE 'Chile' END, 'UTF8'), i % 7, 1000, '::1' FROM generate_series(1, 40) AS i");
  std::unique_ptr<Store> store = OpenStore(schema_.url);
  EXPECT_EQ(SqlText("SELECT version FROM starmoat_schema_version"), "5");
  EXPECT_EQ(store->Count(""), 40);
  EXPECT_EQ(store->Count("Peru"), 13);
  EXPECT_EQ(store->Count("Chile"), 27);
  // From here on the counts follow the rows, also those an operator changes with SQL.
  store->IssueToken("t", "127.0.0.1", 2000);
  ASSERT_EQ(store->Submit("t", 2000, 900, {"Ed", "Peru", 5, "127.0.0.1"}), SubmitResult::Stored);
  EXPECT_TRUE(store->Delete(store->Top("Chile", 1, 0)[0].id));
  EXPECT_EQ(store->Count(""), 40);
  EXPECT_EQ(store->Count("Peru"), 14);
  // The old rows had no replay: none is verified, and a new row's replay is counted.
  EXPECT_EQ(store->Count("", Rows::Verified), 0);
  EXPECT_TRUE(store->Top("", 10, 0, Rows::Verified).empty());
  ScoreRow ed;
  ASSERT_EQ(store->ClaimReplay("t", "replay", 2000 * 1000, &ed), ReplayClaim::Claimed);
  store->FinishReplay(ed.id, true);
  EXPECT_EQ(store->Count("Peru", Rows::Verified), 1);
  Sql("UPDATE scores SET country = convert_to('Peru', 'UTF8')"
      "  WHERE id IN (SELECT id FROM scores WHERE country = convert_to('Chile', 'UTF8') LIMIT 6);"
      "DELETE FROM scores WHERE country = convert_to('Peru', 'UTF8') AND score = 0");
  const int64_t peru = std::stoll(SqlText(
      "SELECT count(*) FROM scores WHERE country = convert_to('Peru', 'UTF8')"));
  EXPECT_EQ(store->Count("Peru"), peru);
  EXPECT_EQ(store->Count("Chile"), 20);
  EXPECT_EQ(store->Count(""), peru + 20);
  EXPECT_EQ(store->Count("", Rows::Verified), 1);
  Sql("TRUNCATE scores");
  EXPECT_EQ(store->Count(""), 0);
  EXPECT_EQ(store->Count("Peru"), 0);
  EXPECT_EQ(store->Count("", Rows::Verified), 0);
  EXPECT_EQ(SqlText("SELECT count(*) FROM replays"), "0");
}

TEST_F(PostgresqlStore, PlayerBytesThatAreNotUtf8ComeBackUnchanged) {
  // Latin-1 as an older client would send it, and a stray byte in a token.
  const std::string name = "J\xF6rg";
  const std::string country = "Espa\xF1" "a\xFF";
  std::unique_ptr<Store> store = OpenStore(schema_.url);
  store->IssueToken("tok", "127.0.0.1", 1000);
  EXPECT_EQ(store->Submit("tok\xFF", 1001, 900, {name, country, 1, "127.0.0.1"}),
            SubmitResult::UnknownToken);
  EXPECT_EQ(store->Submit("tok", 1001, 900, {name, country, 1, "127.0.0.1"}),
            SubmitResult::Stored);
  const std::vector<ScoreRow> rows = store->Top(country, 10, 0);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].name, name);
  EXPECT_EQ(rows[0].country, country);
}

}  // namespace
}  // namespace starmoat::server
