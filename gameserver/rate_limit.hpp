// Token buckets per client address: each address may spend `burst` at once and earns `perMinute`
// back each minute. Time is the server clock's, so tests drive it by hand. Bounded: when a shard
// fills up, the addresses whose buckets are full again (so nothing to remember) are dropped first.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tr::gameserver {

class RateLimiter {
 public:
  // perMinute 0 lets everything through.
  RateLimiter(double perMinute, double burst, std::size_t maxAddressesPerShard = 16384);

  // Takes one token for the address at the given moment; false when its bucket is empty.
  bool allow(const std::string& address, std::int64_t nowEpochSeconds);

 private:
  struct Bucket {
    double tokens = 0;
    std::int64_t at = 0;
  };
  struct Shard {
    std::mutex mutex;
    std::unordered_map<std::string, Bucket> buckets;
  };
  double refilled(const Bucket& bucket, std::int64_t now) const;

  double perSecond_;
  double burst_;
  std::size_t maxPerShard_;
  std::array<Shard, 32> shards_;
};

// Open connections per client address, with a cap; an address is forgotten when its last one closes.
class ConnectionCounts {
 public:
  // perAddress 0 or less: no cap.
  explicit ConnectionCounts(int perAddress) : cap_(perAddress) {}

  // Counts one more connection for the address; false, counting nothing, when it has `perAddress`.
  bool add(const std::string& address);
  void remove(const std::string& address);
  int count(const std::string& address);

 private:
  struct Shard {
    std::mutex mutex;
    std::unordered_map<std::string, int> open;
  };
  Shard& shardOf(const std::string& address);

  int cap_;
  std::array<Shard, 32> shards_;
};

}  // namespace tr::gameserver
