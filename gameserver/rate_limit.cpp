#include "gameserver/rate_limit.hpp"

#include <algorithm>
#include <functional>

namespace tr::gameserver {

RateLimiter::RateLimiter(double perMinute, double burst, std::size_t maxAddressesPerShard)
    : perSecond_(perMinute / 60.0), burst_(std::max(1.0, burst)), maxPerShard_(maxAddressesPerShard) {}

double RateLimiter::refilled(const Bucket& bucket, std::int64_t now) const {
  const auto elapsed = static_cast<double>(std::max<std::int64_t>(0, now - bucket.at));
  return std::min(burst_, bucket.tokens + elapsed * perSecond_);
}

bool RateLimiter::allow(const std::string& address, std::int64_t now) {
  if (perSecond_ <= 0) return true;
  Shard& shard = shards_[std::hash<std::string>{}(address) % shards_.size()];
  std::lock_guard lock(shard.mutex);
  auto it = shard.buckets.find(address);
  if (it == shard.buckets.end()) {
    if (shard.buckets.size() >= maxPerShard_) {
      std::erase_if(shard.buckets, [&](const auto& entry) { return refilled(entry.second, now) >= burst_; });
      // Still full of spenders: forgetting one of them errs towards letting a request through.
      if (shard.buckets.size() >= maxPerShard_) shard.buckets.erase(shard.buckets.begin());
    }
    it = shard.buckets.emplace(address, Bucket{burst_, now}).first;
  }
  Bucket& bucket = it->second;
  bucket.tokens = refilled(bucket, now);
  bucket.at = std::max(bucket.at, now);
  if (bucket.tokens < 1.0) return false;
  bucket.tokens -= 1.0;
  return true;
}

ConnectionCounts::Shard& ConnectionCounts::shardOf(const std::string& address) {
  return shards_[std::hash<std::string>{}(address) % shards_.size()];
}

bool ConnectionCounts::add(const std::string& address) {
  if (cap_ <= 0) return true;
  Shard& shard = shardOf(address);
  std::lock_guard lock(shard.mutex);
  int& open = shard.open[address];
  if (open >= cap_) return false;
  ++open;
  return true;
}

void ConnectionCounts::remove(const std::string& address) {
  if (cap_ <= 0) return;
  Shard& shard = shardOf(address);
  std::lock_guard lock(shard.mutex);
  auto it = shard.open.find(address);
  if (it == shard.open.end()) return;
  if (--it->second <= 0) shard.open.erase(it);
}

int ConnectionCounts::count(const std::string& address) {
  Shard& shard = shardOf(address);
  std::lock_guard lock(shard.mutex);
  auto it = shard.open.find(address);
  return it == shard.open.end() ? 0 : it->second;
}

}  // namespace tr::gameserver
