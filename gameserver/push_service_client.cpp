#include "gameserver/push_service_client.hpp"

#include <curl/curl.h>

#include <mutex>
#include <nlohmann/json.hpp>

namespace tr::gameserver {

namespace {

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

std::string notificationsBody(const std::string& text, const std::vector<PushMessage>& messages) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& m : messages)
    list.push_back({{"key", m.key}, {"player_id", m.pushId}, {"platform", m.platform}});
  return nlohmann::json{{"contents", {{"en", text}}}, {"messages", std::move(list)}}.dump();
}

PushOutcome readNotificationsAnswer(int httpStatus, const std::string& body) {
  PushOutcome out;
  out.httpStatus = httpStatus;
  if (httpStatus == 429 || httpStatus >= 500 || httpStatus < 200) {
    out.kind = PushOutcome::Kind::kRetryable;
    out.error = "push service answered HTTP " + std::to_string(httpStatus);
    return out;
  }
  if (httpStatus >= 300) {
    out.kind = PushOutcome::Kind::kRefused;
    out.error = "push service refused the batch: HTTP " + std::to_string(httpStatus);
    return out;
  }
  auto json = nlohmann::json::parse(body, nullptr, false);
  if (!json.is_object() || !json.contains("accepted")) {
    out.kind = PushOutcome::Kind::kRetryable;
    out.error = "push service answer is not a notifications record";
    return out;
  }
  if (auto it = json.find("invalid_player_ids"); it != json.end() && it->is_array()) {
    for (const auto& id : *it) {
      if (id.is_string()) out.invalidIds.insert(id.get<std::string>());
    }
  }
  out.kind = PushOutcome::Kind::kAccepted;
  return out;
}

PushServiceClient::PushServiceClient(std::string baseUrl, std::string apiKey, int timeoutMs)
    : timeoutMs_(timeoutMs) {
  while (!baseUrl.empty() && baseUrl.back() == '/') baseUrl.pop_back();
  url_ = baseUrl + "/api/v1/notifications";
  authorization_ = "Authorization: Bearer " + apiKey;
  initCurlOnce();
  curl_ = curl_easy_init();
}

PushServiceClient::~PushServiceClient() {
  if (curl_) curl_easy_cleanup(static_cast<CURL*>(curl_));
}

PushOutcome PushServiceClient::send(const std::string& text, const std::vector<PushMessage>& messages) {
  PushOutcome failed;
  auto* curl = static_cast<CURL*>(curl_);
  if (!curl) {
    failed.error = "cannot start an HTTP client";
    return failed;
  }
  const std::string body = notificationsBody(text, messages);
  std::string answer;
  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, "Content-Type: application/json");
  headers = curl_slist_append(headers, authorization_.c_str());
  // Without this, curl holds back a large body waiting for "100 Continue".
  headers = curl_slist_append(headers, "Expect:");
  curl_easy_reset(curl);
  curl_easy_setopt(curl, CURLOPT_URL, url_.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs_));
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeoutMs_));
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
  // Only the service's own answer counts; a redirect could carry the key somewhere else.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  const CURLcode rc = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  if (rc != CURLE_OK) {
    failed.error = std::string("push service unreachable: ") + curl_easy_strerror(rc);
    return failed;
  }
  return readNotificationsAnswer(static_cast<int>(status), answer);
}

}  // namespace tr::gameserver
