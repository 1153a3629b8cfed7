#include "server/network.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "shell/dbug.hpp"

namespace tr::server {
namespace {

// A socket listening on 127.0.0.1 at a free port; closed (and the port refusing) when released.
class Listener {
 public:
  Listener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 4);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
  }
  ~Listener() { release(); }
  void release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

struct Log {
  shell::Dbug dbug;
  std::vector<std::string> lines;
  Log() {
    dbug.test = true;
    dbug.sink = [this](const std::string& l) { lines.push_back(l); };
  }
};

TEST(IsNetwork, TrueWhenTheTargetAccepts) {
  Listener server;
  ASSERT_GT(server.port(), 0);
  Log log;
  EXPECT_TRUE(isNetwork("127.0.0.1", server.port(), log.dbug));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"0, TCP: Internet access is available"}));
}

TEST(IsNetwork, FalseWhenRefused) {
  Listener gone;
  const int port = gone.port();
  gone.release();
  Log log;
  EXPECT_FALSE(isNetwork("127.0.0.1", port, log.dbug));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"0, TCP: Internet access is not available"}));
}

TEST(IsNetwork, FalseForAnUnresolvableHost) {
  Log log;
  EXPECT_FALSE(isNetwork("no-such-host.invalid", 80, log.dbug));
}

TEST(GetPlatform, AndroidIsGoogleEverythingElseApple) {
  EXPECT_EQ(getPlatform("Android"), "google");
  EXPECT_EQ(getPlatform("iPhone OS"), "apple");
  EXPECT_EQ(getPlatform("Linux"), "apple");
  EXPECT_EQ(getPlatform("android"), "apple");
}

}  // namespace
}  // namespace tr::server
