// A push service of our own for tests, benchmarks and desktop play: it takes the game server's
// notification batches and records them (each idempotency key delivered once), answers a device's
// record in the form the game's start-up reads, and can be told to fail or to refuse identifiers.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace tr::gameserver {

struct PushStandinOptions {
  std::string host = "127.0.0.1";
  int port = 0;        // 0 picks a free port
  std::string apiKey;  // when set, requests must carry "Authorization: Bearer <key>"
  std::optional<std::filesystem::path> recordPath;  // delivered notifications, one JSON line each
};

struct DeliveredNotification {
  std::string key;
  std::string pushId;
  std::string platform;
  std::string text;
};

class PushStandin {
 public:
  // Binds and starts serving on threads of its own; throws std::runtime_error when it cannot.
  explicit PushStandin(PushStandinOptions options);
  ~PushStandin();
  PushStandin(const PushStandin&) = delete;
  PushStandin& operator=(const PushStandin&) = delete;

  int port() const { return port_; }
  std::string baseUrl() const;

  // Controls (also reachable under /control/ over HTTP).
  void markInvalid(const std::string& pushId);
  // The next `requests` notification requests are answered with `httpStatus` and deliver nothing.
  void failNext(int requests, int httpStatus);
  // After `requests` more requests, each further one is delivered but its answer waits for release().
  void holdAfter(int requests);
  void release();

  std::vector<DeliveredNotification> delivered() const;
  std::size_t requests() const;          // notification requests, failed ones included
  std::size_t messagesReceived() const;  // messages in requests that were taken, repeats included
  std::size_t repeats() const;           // messages whose key had been delivered already
  // Waits until `n` notification requests have come in (true) or the time is up (false).
  bool waitForRequests(std::size_t n, std::chrono::milliseconds limit) const;

  // The device's record: {"id": ID, "invalid_identifier": BOOL, "notifications": N}.
  std::string playerRecord(const std::string& pushId) const;

 private:
  struct Answer {
    int status;
    std::string body;
  };
  Answer notifications(const std::string& authorization, const std::string& body);

  PushStandinOptions options_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::set<std::string> invalid_;
  std::map<std::string, std::size_t> perPlayer_;
  std::set<std::string> keys_;
  std::vector<DeliveredNotification> delivered_;
  std::ofstream record_;
  std::size_t requests_ = 0;
  std::size_t messages_ = 0;
  std::size_t repeats_ = 0;
  int failRemaining_ = 0;
  int failStatus_ = 503;
  std::optional<std::size_t> holdAfterRequest_;  // request count after which answers wait
  bool released_ = false;
  bool stopping_ = false;
};

}  // namespace tr::gameserver
