// Serves the game's scripts over HTTP: GET or POST "/<script>.php" with the parameters in the query
// string. Request line and body are bounded; a refused request gets a non-"OK" envelope.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace tr::gameserver {

class GameService;

struct HttpOptions {
  std::string host = "127.0.0.1";
  int port = 8080;                     // 0 picks a free port
  int threads = 0;                     // 0: enough for a few hundred keep-alive connections
  int backlog = 1024;                  // pending connections the kernel may hold
  std::size_t maxTargetLength = 2048;  // path and query string
  std::size_t maxBodyLength = 4096;
  bool trustForwardedFor = false;  // take the client address from X-Forwarded-For sent by a local proxy
};

class HttpServer {
 public:
  HttpServer(GameService& service, HttpOptions options);
  ~HttpServer();

  // Binds; throws std::runtime_error when the address cannot be had. Returns the bound port.
  int bind();
  // Serves until stop(); blocks.
  void serve();
  // Returns once serve() is accepting connections (call from another thread).
  void waitUntilServing() const;
  void stop();
  int port() const { return port_; }

 private:
  std::string clientAddress(const void* request) const;

  GameService& service_;
  HttpOptions options_;
  std::unique_ptr<httplib::Server> server_;
  std::unordered_map<std::string, std::function<void(const httplib::Request&, httplib::Response&)>> handlers_;
  int port_ = 0;
  int listenSocket_ = -1;
};

}  // namespace tr::gameserver
