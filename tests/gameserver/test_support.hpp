// Shared pieces of the game-server tests: temporary folders, fresh databases on either backend,
// a fake country locator and a small client that unpacks the answer envelope.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gameserver/countries.hpp"

namespace tr::gameserver::testing {

std::filesystem::path fixtureBankPath();
std::filesystem::path fixtureCountriesPath();

// A folder under /tmp removed on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The PostgreSQL server the tests may use, from TESSARUNE_TEST_PG_URL.
std::optional<std::string> postgresTestUrl();

// An empty database of the named backend ("sqlite" or "postgres"), dropped on destruction.
class TestDatabase {
 public:
  TestDatabase(const std::string& backend, const std::filesystem::path& folder);
  ~TestDatabase();
  const std::string& url() const { return url_; }
  // PostgreSQL: ends every other session on this database, as a server restart would.
  void dropConnections();

 private:
  std::string url_;
  std::string adminUrl_;
  std::string pgName_;
};

// Places the addresses it is given; everything else is unplaced.
class TableLocator : public CountryLocator {
 public:
  explicit TableLocator(std::map<std::string, std::string> table) : table_(std::move(table)) {}
  std::optional<std::string> countryOf(const std::string& address) const override;
  std::optional<std::string> nameOf(const std::string&) const override { return std::nullopt; }

 private:
  std::map<std::string, std::string> table_;
};

struct Answer {
  int httpStatus = 0;
  std::string text;
  std::optional<std::string> head;
  std::optional<std::string> tail;
  nlohmann::json body;  // discarded when it does not decode

  bool ok() const { return head == "OK" && tail == "OK" && !body.is_discarded(); }
};

// Splits an answer the way the game does: head, body and tail around the last two "###".
Answer unpack(int httpStatus, const std::string& text);

class Client {
 public:
  explicit Client(int port) : port_(port) {}
  // POSTs "/<script>.php?<query>" with an empty body; `forwardedFor` sets X-Forwarded-For.
  Answer call(const std::string& script, const std::string& query,
              const std::string& forwardedFor = "") const;
  Answer get(const std::string& target) const;

 private:
  int port_;
};

// Sends raw bytes to 127.0.0.1:port, ends its side of the connection, and reads until the server
// closes it.
std::string rawExchange(int port, const std::string& request);

// A connection to 127.0.0.1:port that sends nothing and stays open until destroyed.
class IdleConnection {
 public:
  explicit IdleConnection(int port);
  ~IdleConnection();
  IdleConnection(const IdleConnection&) = delete;
  IdleConnection& operator=(const IdleConnection&) = delete;
  bool connected() const { return connected_; }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

}  // namespace tr::gameserver::testing
