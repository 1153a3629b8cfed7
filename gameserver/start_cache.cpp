#include "gameserver/start_cache.hpp"

#include <functional>

namespace tr::gameserver {

StartCache::Shard& StartCache::shardFor(const std::string& deviceId) {
  return shards_[std::hash<std::string>{}(deviceId) % shards_.size()];
}

std::optional<std::int64_t> StartCache::find(std::int64_t dayId, const std::string& deviceId) {
  Shard& shard = shardFor(deviceId);
  std::shared_lock lock(shard.mutex);
  if (shard.dayId != dayId) return std::nullopt;
  auto it = shard.startedAt.find(deviceId);
  if (it == shard.startedAt.end()) return std::nullopt;
  return it->second;
}

void StartCache::remember(std::int64_t dayId, const std::string& deviceId,
                          std::int64_t startedAtEpochSeconds) {
  Shard& shard = shardFor(deviceId);
  std::lock_guard lock(shard.mutex);
  if (shard.dayId != dayId) {
    if (dayId < shard.dayId) return;  // a late answer for a day already gone
    shard.dayId = dayId;
    shard.startedAt.clear();
  }
  if (shard.startedAt.size() >= maxPerShard_) shard.startedAt.clear();
  shard.startedAt.emplace(deviceId, startedAtEpochSeconds);
}

}  // namespace tr::gameserver
