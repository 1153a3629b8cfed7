// The game server's side of the push service: a batch of notifications in one JSON POST, each with the
// idempotency key the service drops repeats by. The push service also answers a device's record at
// GET /api/v1/players/<id>, which the game reads at start-up; the server does not need it.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tr::gameserver {

struct PushMessage {
  std::string key;  // "<day id>:<device id>": the same send always carries the same key
  std::string pushId;
  std::string platform;
};

struct PushOutcome {
  enum class Kind {
    kAccepted,   // the service took the batch; `invalidIds` it will never deliver to
    kRetryable,  // no answer, a time-out, 429 or 5xx: worth trying again later
    kRefused,    // 4xx (a wrong key, a malformed request): trying again soon will not help
  } kind = Kind::kRetryable;
  std::set<std::string> invalidIds;
  int httpStatus = 0;
  std::string error;  // for the log; never holds the API key
};

// POST <base>/api/v1/notifications with "Authorization: Bearer <key>" and
//   {"contents": {"en": TEXT}, "messages": [{"key": K, "player_id": ID, "platform": P}, ...]}
// answered by {"accepted": N, "duplicates": N, "invalid_player_ids": [ID, ...]}.
std::string notificationsBody(const std::string& text, const std::vector<PushMessage>& messages);
// Reads an answer; anything not shaped as above is retryable.
PushOutcome readNotificationsAnswer(int httpStatus, const std::string& body);

class PushServiceClient {
 public:
  PushServiceClient(std::string baseUrl, std::string apiKey, int timeoutMs);
  ~PushServiceClient();
  PushServiceClient(const PushServiceClient&) = delete;
  PushServiceClient& operator=(const PushServiceClient&) = delete;

  PushOutcome send(const std::string& text, const std::vector<PushMessage>& messages);

 private:
  std::string url_;
  std::string authorization_;
  int timeoutMs_;
  void* curl_ = nullptr;  // kept between batches for its open connection
};

}  // namespace tr::gameserver
