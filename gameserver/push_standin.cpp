#include "gameserver/push_standin.hpp"

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace tr::gameserver {

namespace {

void sendJson(httplib::Response& res, int status, const std::string& body) {
  res.status = status;
  res.set_content(body, "application/json");
}

int numberParam(const httplib::Request& req, const char* name, int fallback) {
  if (!req.has_param(name)) return fallback;
  try {
    return std::stoi(req.get_param_value(name));
  } catch (const std::exception&) {
    return fallback;
  }
}

}  // namespace

PushStandin::PushStandin(PushStandinOptions options)
    : options_(std::move(options)), server_(std::make_unique<httplib::Server>()) {
  if (options_.recordPath) {
    record_.open(*options_.recordPath, std::ios::app);
    if (!record_) throw std::runtime_error("push stand-in: cannot write " + options_.recordPath->string());
  }
  auto& s = *server_;
  s.set_payload_max_length(64 * 1024 * 1024);
  s.set_tcp_nodelay(true);
  s.Post("/api/v1/notifications", [this](const httplib::Request& req, httplib::Response& res) {
    auto answer = notifications(req.get_header_value("Authorization"), req.body);
    sendJson(res, answer.status, answer.body);
  });
  s.Get(R"(/api/v1/players/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
    sendJson(res, 200, playerRecord(req.matches[1]));
  });
  s.Post("/control/invalid", [this](const httplib::Request& req, httplib::Response& res) {
    if (!req.has_param("id")) return sendJson(res, 400, R"({"error":"id wanted"})");
    markInvalid(req.get_param_value("id"));
    sendJson(res, 200, R"({"ok":true})");
  });
  s.Post("/control/fail", [this](const httplib::Request& req, httplib::Response& res) {
    failNext(numberParam(req, "count", 1), numberParam(req, "status", 503));
    sendJson(res, 200, R"({"ok":true})");
  });
  s.Post("/control/hold", [this](const httplib::Request& req, httplib::Response& res) {
    holdAfter(numberParam(req, "after", 0));
    sendJson(res, 200, R"({"ok":true})");
  });
  s.Post("/control/release", [this](const httplib::Request&, httplib::Response& res) {
    release();
    sendJson(res, 200, R"({"ok":true})");
  });
  s.Get("/control/stats", [this](const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(mutex_);
    sendJson(res, 200,
             nlohmann::json{{"requests", requests_},
                            {"messages", messages_},
                            {"repeats", repeats_},
                            {"delivered", delivered_.size()}}
                 .dump());
  });
  s.Get("/control/delivered", [this](const httplib::Request&, httplib::Response& res) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& d : delivered())
      list.push_back({{"key", d.key}, {"player_id", d.pushId}, {"platform", d.platform}, {"text", d.text}});
    sendJson(res, 200, list.dump());
  });
  port_ = options_.port == 0 ? s.bind_to_any_port(options_.host)
                             : (s.bind_to_port(options_.host, options_.port) ? options_.port : -1);
  if (port_ <= 0) {
    throw std::runtime_error("push stand-in: cannot listen on " + options_.host + ":" +
                             std::to_string(options_.port));
  }
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::yield();
}

PushStandin::~PushStandin() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string PushStandin::baseUrl() const { return "http://" + options_.host + ":" + std::to_string(port_); }

void PushStandin::markInvalid(const std::string& pushId) {
  std::lock_guard lock(mutex_);
  invalid_.insert(pushId);
}

void PushStandin::failNext(int requests, int httpStatus) {
  std::lock_guard lock(mutex_);
  failRemaining_ = std::max(0, requests);
  failStatus_ = httpStatus;
}

void PushStandin::holdAfter(int requests) {
  std::lock_guard lock(mutex_);
  holdAfterRequest_ = requests_ + static_cast<std::size_t>(std::max(0, requests));
  released_ = false;
}

void PushStandin::release() {
  {
    std::lock_guard lock(mutex_);
    released_ = true;
    holdAfterRequest_.reset();
  }
  changed_.notify_all();
}

PushStandin::Answer PushStandin::notifications(const std::string& authorization, const std::string& body) {
  std::unique_lock lock(mutex_);
  ++requests_;
  changed_.notify_all();
  if (!options_.apiKey.empty() && authorization != "Bearer " + options_.apiKey) {
    return {401, R"({"errors":["wrong or missing API key"]})"};
  }
  if (failRemaining_ > 0) {
    --failRemaining_;
    return {failStatus_, R"({"errors":["told to fail"]})"};
  }
  auto json = nlohmann::json::parse(body, nullptr, false);
  if (!json.is_object() || !json.contains("messages") || !json["messages"].is_array()) {
    return {400, R"({"errors":["messages wanted"]})"};
  }
  std::string text;
  if (auto c = json.find("contents");
      c != json.end() && c->is_object() && c->contains("en") && (*c)["en"].is_string()) {
    text = (*c)["en"].get<std::string>();
  }
  nlohmann::json invalid = nlohmann::json::array();
  std::size_t accepted = 0, repeated = 0;
  for (const auto& m : json["messages"]) {
    if (!m.is_object() || !m.contains("key") || !m.contains("player_id") || !m["key"].is_string() ||
        !m["player_id"].is_string()) {
      return {400, R"({"errors":["each message wants a key and a player_id"]})"};
    }
  }
  for (const auto& m : json["messages"]) {
    ++messages_;
    DeliveredNotification d{m["key"].get<std::string>(), m["player_id"].get<std::string>(),
                            m.value("platform", std::string()), text};
    if (invalid_.count(d.pushId)) {
      invalid.push_back(d.pushId);
      continue;
    }
    if (!keys_.insert(d.key).second) {
      ++repeats_;
      ++repeated;
      continue;
    }
    ++accepted;
    ++perPlayer_[d.pushId];
    if (record_) {
      record_ << nlohmann::json{{"key", d.key},
                                {"player_id", d.pushId},
                                {"platform", d.platform},
                                {"text", text}}
                     .dump()
              << '\n';
    }
    delivered_.push_back(std::move(d));
  }
  if (record_) record_.flush();
  const std::size_t number = requests_;
  if (holdAfterRequest_ && number > *holdAfterRequest_) {
    changed_.wait(lock, [this] { return released_ || stopping_; });
  }
  return {200,
          nlohmann::json{{"accepted", accepted}, {"duplicates", repeated}, {"invalid_player_ids", invalid}}
              .dump()};
}

std::vector<DeliveredNotification> PushStandin::delivered() const {
  std::lock_guard lock(mutex_);
  return delivered_;
}

std::size_t PushStandin::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::size_t PushStandin::messagesReceived() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

std::size_t PushStandin::repeats() const {
  std::lock_guard lock(mutex_);
  return repeats_;
}

bool PushStandin::waitForRequests(std::size_t n, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return requests_ >= n; });
}

std::string PushStandin::playerRecord(const std::string& pushId) const {
  std::lock_guard lock(mutex_);
  auto it = perPlayer_.find(pushId);
  return nlohmann::json{{"id", pushId},
                        {"invalid_identifier", invalid_.count(pushId) > 0},
                        {"notifications", it == perPlayer_.end() ? 0 : it->second}}
      .dump();
}

}  // namespace tr::gameserver
