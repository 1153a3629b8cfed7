#include <libpq-fe.h>

#include <unordered_map>

#include "gameserver/sql.hpp"
#include "gameserver/store.hpp"

namespace tr::gameserver {

namespace {

// '?' placeholders become $1, $2, ... (our statements hold no '?' inside literals).
std::string numberPlaceholders(const std::string& sql) {
  std::string out;
  int n = 0;
  for (char c : sql) {
    if (c == '?') {
      out += '$' + std::to_string(++n);
    } else {
      out += c;
    }
  }
  return out;
}

class PgResult {
 public:
  explicit PgResult(PGresult* result) : result_(result) {}
  ~PgResult() { PQclear(result_); }
  PgResult(const PgResult&) = delete;
  PgResult& operator=(const PgResult&) = delete;
  PGresult* get() const { return result_; }

 private:
  PGresult* result_;
};

class PostgresConnection : public SqlConnection {
 public:
  explicit PostgresConnection(const std::string& url) : conn_(PQconnectdb(url.c_str())) {
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
      std::string message = conn_ ? PQerrorMessage(conn_) : "out of memory";
      PQfinish(conn_);
      conn_ = nullptr;
      throw StoreError("cannot connect to PostgreSQL: " + message);
    }
    exec("SET client_min_messages TO WARNING");
  }

  ~PostgresConnection() override { PQfinish(conn_); }

  SqlDialect dialect() const override { return SqlDialect::kPostgres; }
  bool healthy() const override { return PQstatus(conn_) == CONNECTION_OK; }

  void exec(const std::string& sql) override {
    PgResult result(PQexec(conn_, sql.c_str()));
    check(result.get());
  }

  void prepare(int id, const std::string& sql) override {
    const std::string name = "s" + std::to_string(id);
    PgResult result(PQprepare(conn_, name.c_str(), numberPlaceholders(sql).c_str(), 0, nullptr));
    check(result.get());
    prepared_[id] = name;
  }

  SqlRows run(int id, const std::vector<SqlValue>& params) override {
    auto it = prepared_.find(id);
    if (it == prepared_.end()) throw StoreError("statement not prepared");
    std::vector<std::string> texts;
    std::vector<const char*> values;
    toText(params, texts, values);
    PgResult result(PQexecPrepared(conn_, it->second.c_str(), static_cast<int>(values.size()), values.data(),
                                   nullptr, nullptr, 0));
    return rowsOf(result.get());
  }

  SqlRows query(const std::string& sql, const std::vector<SqlValue>& params) override {
    std::vector<std::string> texts;
    std::vector<const char*> values;
    toText(params, texts, values);
    PgResult result(PQexecParams(conn_, numberPlaceholders(sql).c_str(), static_cast<int>(values.size()),
                                 nullptr, values.data(), nullptr, nullptr, 0));
    return rowsOf(result.get());
  }

 private:
  static void toText(const std::vector<SqlValue>& params, std::vector<std::string>& texts,
                     std::vector<const char*>& values) {
    texts.reserve(params.size());
    for (const auto& p : params) {
      if (auto* n = std::get_if<std::int64_t>(&p)) {
        texts.push_back(std::to_string(*n));
      } else {
        texts.push_back(std::get<std::string>(p));
      }
    }
    for (const auto& t : texts) values.push_back(t.c_str());
  }

  void check(PGresult* result) {
    const auto status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      throw StoreError(std::string("PostgreSQL: ") + PQerrorMessage(conn_));
    }
  }

  SqlRows rowsOf(PGresult* result) {
    check(result);
    SqlRows rows;
    const int n = PQntuples(result);
    const int columns = PQnfields(result);
    rows.reserve(static_cast<std::size_t>(n));
    for (int r = 0; r < n; ++r) {
      SqlRow row(static_cast<std::size_t>(columns));
      for (int c = 0; c < columns; ++c) {
        if (!PQgetisnull(result, r, c))
          row[static_cast<std::size_t>(c)] = std::string(PQgetvalue(result, r, c));
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

  PGconn* conn_;
  std::unordered_map<int, std::string> prepared_;
};

}  // namespace

std::unique_ptr<SqlConnection> openPostgres(const std::string& url) {
  return std::make_unique<PostgresConnection>(url);
}

}  // namespace tr::gameserver
