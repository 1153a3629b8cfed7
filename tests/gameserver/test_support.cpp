#include "test_support.hpp"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "gameserver/sql.hpp"

namespace tr::gameserver::testing {

std::filesystem::path fixtureBankPath() {
  return std::filesystem::path(TESSARUNE_SOURCE_DIR) / "tests/gameserver/data/bank.jsonl";
}

std::filesystem::path fixtureCountriesPath() {
  return std::filesystem::path(TESSARUNE_SOURCE_DIR) / "tests/gameserver/data/countries.tsv";
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tr-gameserver-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::optional<std::string> postgresTestUrl() {
  const char* url = std::getenv("TESSARUNE_TEST_PG_URL");
  if (!url || !*url) return std::nullopt;
  return std::string(url);
}

namespace {

// The URL with its database name replaced.
std::string withDatabase(const std::string& url, const std::string& name) {
  const auto scheme = url.find("://");
  const auto slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  const auto query = url.find('?');
  std::string base = slash == std::string::npos ? url.substr(0, query) : url.substr(0, slash);
  std::string rest = query == std::string::npos ? "" : url.substr(query);
  return base + "/" + name + rest;
}

}  // namespace

TestDatabase::TestDatabase(const std::string& backend, const std::filesystem::path& folder) {
  if (backend == "sqlite") {
    url_ = "sqlite:" + (folder / "game.db").string();
    return;
  }
  adminUrl_ = postgresTestUrl().value();
  static std::atomic<int> counter{0};
  pgName_ = "tr_test_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
  auto admin = openPostgres(adminUrl_);
  admin->exec("DROP DATABASE IF EXISTS " + pgName_);
  admin->exec("CREATE DATABASE " + pgName_);
  url_ = withDatabase(adminUrl_, pgName_);
}

TestDatabase::~TestDatabase() {
  if (pgName_.empty()) return;
  try {
    auto admin = openPostgres(adminUrl_);
    admin->exec("DROP DATABASE IF EXISTS " + pgName_ + " WITH (FORCE)");
  } catch (...) {
  }
}

void TestDatabase::dropConnections() {
  auto admin = openPostgres(adminUrl_);
  admin->query(
      "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = ? AND pid <> pg_backend_pid()",
      {pgName_});
}

std::optional<std::string> TableLocator::countryOf(const std::string& address) const {
  auto it = table_.find(address);
  if (it == table_.end()) return std::nullopt;
  return it->second;
}

Answer unpack(int httpStatus, const std::string& text) {
  Answer answer;
  answer.httpStatus = httpStatus;
  answer.text = text;
  const auto tailSep = text.rfind("###");
  if (tailSep == std::string::npos || tailSep == 0) return answer;
  const auto headSep = text.rfind("###", tailSep - 1);
  if (headSep == std::string::npos || headSep + 3 > tailSep) return answer;
  answer.head = text.substr(0, headSep);
  answer.tail = text.substr(tailSep + 3);
  answer.body = nlohmann::json::parse(text.substr(headSep + 3, tailSep - headSep - 3), nullptr, false);
  return answer;
}

Answer Client::call(const std::string& script, const std::string& query,
                    const std::string& forwardedFor) const {
  httplib::Client client("127.0.0.1", port_);
  client.set_url_encode(false);  // queries here are written already encoded, as the game sends them
  httplib::Headers headers;
  if (!forwardedFor.empty()) headers.emplace("X-Forwarded-For", forwardedFor);
  auto result = client.Post(("/" + script + ".php?" + query).c_str(), headers, "", "text/plain");
  if (!result) return Answer{};
  return unpack(result->status, result->body);
}

Answer Client::get(const std::string& target) const {
  httplib::Client client("127.0.0.1", port_);
  client.set_url_encode(false);  // queries here are written already encoded, as the game sends them
  auto result = client.Get(target.c_str());
  if (!result) return Answer{};
  return unpack(result->status, result->body);
}

namespace {

int connectLoopback(int port, bool& connected) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  return fd;
}

}  // namespace

std::string rawExchange(int port, const std::string& request) {
  bool connected = false;
  const int fd = connectLoopback(port, connected);
  std::string answer;
  if (connected &&
      send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
    shutdown(fd, SHUT_WR);
    char buffer[4096];
    for (ssize_t n; (n = recv(fd, buffer, sizeof(buffer), 0)) > 0;)
      answer.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return answer;
}

IdleConnection::IdleConnection(int port) { fd_ = connectLoopback(port, connected_); }

IdleConnection::~IdleConnection() { close(fd_); }

}  // namespace tr::gameserver::testing
