// Remembers when devices started today's puzzle, so a device that downloads again is answered
// without touching the database. A start never changes once stored, so the cache cannot go stale;
// it is bounded and simply forgets when full.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>

namespace tr::gameserver {

class StartCache {
 public:
  explicit StartCache(std::size_t maxEntriesPerShard = 16384) : maxPerShard_(maxEntriesPerShard) {}

  std::optional<std::int64_t> find(std::int64_t dayId, const std::string& deviceId);
  void remember(std::int64_t dayId, const std::string& deviceId, std::int64_t startedAtEpochSeconds);

 private:
  struct Shard {
    std::shared_mutex mutex;  // lookups share it; only a first download takes it alone
    std::int64_t dayId = 0;
    std::unordered_map<std::string, std::int64_t> startedAt;
  };
  Shard& shardFor(const std::string& deviceId);

  std::size_t maxPerShard_;
  std::array<Shard, 64> shards_;
};

}  // namespace tr::gameserver
