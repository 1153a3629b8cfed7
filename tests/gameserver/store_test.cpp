// The SQL store on a real SQLite file: what an answered write promises (its commit reached the disk,
// one sync of the log for a whole group), and a writer that recovers by itself once a read-only
// database file is writable again; and a group of completions on both databases.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "gameserver/metrics.hpp"
#include "gameserver/sql.hpp"
#include "gameserver/sql_store.hpp"
#include "test_support.hpp"

namespace tr::gameserver {
namespace {

constexpr std::int64_t kDay = 1784073600;  // 2026-07-15

// A VFS over the default one that counts, per thread, the writes to, syncs and cuts of write-ahead
// logs.
class CountingVfs {
 public:
  struct Counts {
    int walWrites = 0;
    int walSyncs = 0;
    int dbSyncs = 0;  // the database file's own: in WAL mode only a checkpoint syncs it
    int walTruncates = 0;
  };

  CountingVfs() {
    real_ = sqlite3_vfs_find(nullptr);
    vfs_ = *real_;
    vfs_.zName = "tr-counting";
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.pAppData = this;
    vfs_.xOpen = &CountingVfs::open;
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~CountingVfs() {
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(real_, 1);
  }

  std::map<std::thread::id, Counts> counts() {
    std::lock_guard lock(mutex_);
    return counts_;
  }

 private:
  struct File {
    sqlite3_file base;
    CountingVfs* owner;
    bool wal;
    bool mainDb;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
  };

  static File* self(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
  void note(bool write) {
    std::lock_guard lock(mutex_);
    auto& c = counts_[std::this_thread::get_id()];
    ++(write ? c.walWrites : c.walSyncs);
  }
  void noteDbSync() {
    std::lock_guard lock(mutex_);
    ++counts_[std::this_thread::get_id()].dbSyncs;
  }
  void noteWalTruncate() {
    std::lock_guard lock(mutex_);
    ++counts_[std::this_thread::get_id()].walTruncates;
  }

  static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* owner = static_cast<CountingVfs*>(vfs->pAppData);
    auto* f = self(file);
    f->base.pMethods = nullptr;
    f->owner = owner;
    f->wal = (flags & SQLITE_OPEN_WAL) != 0;
    f->mainDb = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    const int rc = owner->real_->xOpen(owner->real_, name, f->real(), flags, outFlags);
    if (f->real()->pMethods) f->base.pMethods = &kMethods;
    return rc;
  }

  static inline const sqlite3_io_methods kMethods = {
      3,
      [](sqlite3_file* f) {
        const int rc = self(f)->real()->pMethods->xClose(self(f)->real());
        return rc;
      },
      [](sqlite3_file* f, void* p, int n, sqlite3_int64 o) {
        return self(f)->real()->pMethods->xRead(self(f)->real(), p, n, o);
      },
      [](sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
        if (self(f)->wal) self(f)->owner->note(true);
        return self(f)->real()->pMethods->xWrite(self(f)->real(), p, n, o);
      },
      [](sqlite3_file* f, sqlite3_int64 size) {
        if (self(f)->wal) self(f)->owner->noteWalTruncate();
        return self(f)->real()->pMethods->xTruncate(self(f)->real(), size);
      },
      [](sqlite3_file* f, int flags) {
        if (self(f)->wal) self(f)->owner->note(false);
        if (self(f)->mainDb) self(f)->owner->noteDbSync();
        return self(f)->real()->pMethods->xSync(self(f)->real(), flags);
      },
      [](sqlite3_file* f, sqlite3_int64* size) {
        return self(f)->real()->pMethods->xFileSize(self(f)->real(), size);
      },
      [](sqlite3_file* f, int lock) { return self(f)->real()->pMethods->xLock(self(f)->real(), lock); },
      [](sqlite3_file* f, int lock) { return self(f)->real()->pMethods->xUnlock(self(f)->real(), lock); },
      [](sqlite3_file* f, int* out) {
        return self(f)->real()->pMethods->xCheckReservedLock(self(f)->real(), out);
      },
      [](sqlite3_file* f, int op, void* arg) {
        return self(f)->real()->pMethods->xFileControl(self(f)->real(), op, arg);
      },
      [](sqlite3_file* f) { return self(f)->real()->pMethods->xSectorSize(self(f)->real()); },
      [](sqlite3_file* f) { return self(f)->real()->pMethods->xDeviceCharacteristics(self(f)->real()); },
      [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
        return self(f)->real()->pMethods->xShmMap(self(f)->real(), region, size, extend, out);
      },
      [](sqlite3_file* f, int offset, int n, int flags) {
        return self(f)->real()->pMethods->xShmLock(self(f)->real(), offset, n, flags);
      },
      [](sqlite3_file* f) { self(f)->real()->pMethods->xShmBarrier(self(f)->real()); },
      [](sqlite3_file* f, int deleteFlag) {
        return self(f)->real()->pMethods->xShmUnmap(self(f)->real(), deleteFlag);
      },
      [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
        return self(f)->real()->pMethods->xFetch(self(f)->real(), o, n, p);
      },
      [](sqlite3_file* f, sqlite3_int64 o, void* p) {
        return self(f)->real()->pMethods->xUnfetch(self(f)->real(), o, p);
      },
  };

  sqlite3_vfs* real_ = nullptr;
  sqlite3_vfs vfs_{};
  std::mutex mutex_;
  std::map<std::thread::id, Counts> counts_;
};

// Apart from the migration on the test's own thread, the writer is the one thread that writes to
// the log; its syncs of it so far.
CountingVfs::Counts writerCounts(CountingVfs& vfs) {
  CountingVfs::Counts writer;
  for (const auto& [thread, c] : vfs.counts())
    if (thread != std::this_thread::get_id() && c.walWrites > writer.walWrites) writer = c;
  return writer;
}

TEST(SqliteStoreTest, AnAnsweredWriteIsOnDiskWithOneSyncOfTheLogPerGroup) {
  testing::TempDir dir;
  CountingVfs vfs;
  auto store = openStore("sqlite:" + (dir.path() / "game.db").string());
  // One at a time: each answer comes only after its commit's sync.
  for (int i = 0; i < 5; ++i) {
    const int before = writerCounts(vfs).walSyncs;
    ASSERT_TRUE(store->recordStart(kDay, "seq" + std::to_string(i), kDay, "FR").first);
    EXPECT_GT(writerCounts(vfs).walSyncs, before) << "answered before its commit reached the disk";
  }
  // Many at once: groups form, and each costs one sync however many writes it holds.
  auto& groups =
      metrics().histogram("tessarune_writer_group_size", {}, {1, 2, 4, 8, 16, 32, 64, 128, 256, 512});
  const auto groupsBefore = groups.count();
  const auto syncsBefore = writerCounts(vfs);
  std::vector<std::thread> players;
  std::atomic<int> counted{0};
  for (int t = 0; t < 32; ++t) {
    players.emplace_back([&, t] {
      for (int i = 0; i < 20; ++i) {
        const std::string device = "p" + std::to_string(t) + "-" + std::to_string(i);
        store->recordStart(kDay, device, kDay, "FR");
        counted += store->recordCompletion({kDay, device, 0, 30, "FR", kDay + 30}).counted;
      }
    });
  }
  for (auto& p : players) p.join();
  EXPECT_EQ(counted, 32 * 20);
  const auto groupCount = static_cast<int>(groups.count() - groupsBefore);
  EXPECT_LT(groupCount, 2 * 32 * 20) << "no write was grouped with another";
  // A checkpoint the writer runs between groups syncs the log once more, and the database file
  // once: those are no commits.
  const auto after = writerCounts(vfs);
  const int checkpoints = after.dbSyncs - syncsBefore.dbSyncs;
  EXPECT_EQ(after.walSyncs - syncsBefore.walSyncs - checkpoints, groupCount) << checkpoints << " checkpoints";
  EXPECT_EQ(store->dayStats(kDay)->completed, 32 * 20);
}

TEST(SqliteStoreTest, AFullLogIsWrittenAgainFromItsStartRatherThanCutOrGrown) {
  testing::TempDir dir;
  const auto path = dir.path() / "game.db";
  CountingVfs vfs;
  SqlStoreOptions options;
  options.walRestartBytes = 256 << 10;
  SqlStore store([p = path.string()] { return openSqlite(p); }, options);
  std::uintmax_t largest = 0;
  constexpr int kWrites = 400;
  for (int i = 0; i < kWrites; ++i) {
    ASSERT_TRUE(store.recordStart(kDay, "d" + std::to_string(i), kDay, "FR").first);
    largest = std::max(largest, std::filesystem::file_size(path.string() + "-wal"));
  }
  int pagesWritten = 0;
  int truncates = 0;
  for (const auto& [thread, c] : vfs.counts()) {
    pagesWritten += c.walWrites / 2;  // a frame is written as its header and its page
    truncates += c.walTruncates;
  }
  // The log took many times its largest size in pages, so it was written from its start again and
  // again; never cut to nothing and grown afresh, and never past its limit by more than a commit.
  EXPECT_GT(pagesWritten * 4096, 4 * static_cast<int>(largest));
  EXPECT_LE(largest, static_cast<std::uintmax_t>(options.walRestartBytes + (64 << 10)));
  EXPECT_EQ(truncates, 0) << "the log was cut rather than written again over its pages";
  EXPECT_EQ(store.dayStats(kDay)->started, kWrites);
}

// Makes the file read-only or writable again for this process: the immutable flag for root, whom
// file modes do not stop, the mode for anyone else.
bool setWritable(const std::filesystem::path& path, bool writable) {
  if (geteuid() != 0) return ::chmod(path.c_str(), writable ? 0600 : 0400) == 0;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = writable ? flags & ~FS_IMMUTABLE_FL : flags | FS_IMMUTABLE_FL;
  ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return ok;
}

TEST(SqliteStoreTest, TheWriterRecoversOnceAReadOnlyFileIsWritableAgain) {
  testing::TempDir dir;
  const auto path = dir.path() / "game.db";
  openStore("sqlite:" + path.string())->recordStart(kDay, "before", kDay, "FR");
  if (!setWritable(path, false)) GTEST_SKIP() << "cannot make a file read-only here";
  struct Restore {
    std::filesystem::path path;
    ~Restore() { setWritable(path, true); }
  } restore{path};

  SqlStoreOptions options;
  options.reopenMinMs = 0;  // no wait between attempts, so the test needs no clock
  options.reopenMaxMs = 0;
  SqlStore store([p = path.string()] { return openSqlite(p); }, options);
  EXPECT_THROW(store.recordStart(kDay, "while-read-only", kDay, "FR"), StoreError);
  EXPECT_THROW(store.recordCompletion({kDay, "before", 0, 30, "FR", kDay + 30}), StoreError);
  EXPECT_EQ(store.startedAt(kDay, "before"), kDay) << "reads go on";

  ASSERT_TRUE(setWritable(path, true));
  EXPECT_TRUE(store.recordStart(kDay, "writable-again", kDay, "FR").first);
  EXPECT_TRUE(store.recordCompletion({kDay, "before", 0, 30, "FR", kDay + 30}).counted);
  auto check = openSqlite(path.string());
  EXPECT_EQ(cellInt(check->query("SELECT COUNT(*) FROM starts", {})[0], 0), 2);
  EXPECT_EQ(cellInt(check->query("SELECT COUNT(*) FROM completions", {})[0], 0), 1);
}

// Many completions in one group, on both databases: the writer is held up by a lock taken on
// another connection while they queue, so they commit together (PostgreSQL writes a group's
// completions in one statement). A device twice in the group, one that completed before and one
// of the day before are answered as on their own, and the counters agree with the rows.
class GroupedWritesTest : public ::testing::TestWithParam<std::string> {};

TEST_P(GroupedWritesTest, AGroupOfCompletionsCountsEachDeviceOnceAndAnswersRepeatsWithTheStoredOne) {
  if (GetParam() == "postgres" && !testing::postgresTestUrl())
    GTEST_SKIP() << "TESSARUNE_TEST_PG_URL not set";
  testing::TempDir dir;
  testing::TestDatabase database(GetParam(), dir.path());
  auto store = openStore(database.url());
  const std::int64_t yesterday = kDay - 86400;
  ASSERT_TRUE(store->recordCompletion({kDay, "earlier", 2, 400, "DE", kDay + 400}).counted);
  const auto& url = database.url();
  auto blocker = url.rfind("sqlite:", 0) == 0 ? openSqlite(url.substr(7)) : openPostgres(url);
  if (blocker->dialect() == SqlDialect::kSqlite) {
    blocker->exec("BEGIN IMMEDIATE");
  } else {
    blocker->exec("BEGIN");
    blocker->exec("LOCK TABLE completions IN EXCLUSIVE MODE");
  }
  struct Input {
    CompletionInput in;
    bool counted;  // the device's only completion in the group
  };
  std::vector<Input> inputs;
  for (int i = 0; i < 40; ++i) {
    const int word = i % 3;
    const std::int64_t seconds = 20 + 37 * i;
    inputs.push_back(
        {{kDay, "d" + std::to_string(i), word, seconds, i % 2 ? "FR" : "GB", kDay + seconds}, i != 5});
  }
  inputs.push_back({{kDay, "d5", 1, 999, "FR", kDay + 999}, false});
  inputs.push_back({{kDay, "earlier", 0, 30, "FR", kDay + 30}, false});
  inputs.push_back({{yesterday, "d7", 1, 50, "US", yesterday + 50}, true});
  inputs.push_back({{kDay, "d5", 0, 5, "GB", kDay + 5}, false});

  std::mutex mutex;
  std::map<std::size_t, CompletionOutcome> outcomes;
  std::map<std::size_t, std::exception_ptr> errors;
  std::condition_variable done;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    store->recordCompletionThen(inputs[i].in, [&, i](CompletionOutcome outcome, std::exception_ptr error) {
      std::lock_guard lock(mutex);
      outcomes[i] = std::move(outcome);
      errors[i] = error;
      done.notify_all();
    });
  }
  blocker->exec("COMMIT");
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(
        done.wait_for(lock, std::chrono::seconds(30), [&] { return outcomes.size() == inputs.size(); }));
  }
  // Each device counts once, and every answer names what is stored. Which of two completions of one
  // device counts is the first committed: in a group, the first queued (PostgreSQL's two writers
  // may commit two groups either way round).
  std::map<std::pair<std::int64_t, std::string>, int> countedOf;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const auto& in = inputs[i].in;
    SCOPED_TRACE(in.deviceId + " #" + std::to_string(i));
    ASSERT_FALSE(errors[i]);
    const auto stored = store->completionOf(in.dayId, in.deviceId);
    ASSERT_TRUE(stored);
    EXPECT_EQ(outcomes[i].record.wordIndex, stored->wordIndex);
    EXPECT_EQ(outcomes[i].record.seconds, stored->seconds);
    if (outcomes[i].counted) {
      EXPECT_EQ(stored->seconds, in.seconds);
      ++countedOf[{in.dayId, in.deviceId}];
    }
    if (inputs[i].counted) {
      EXPECT_TRUE(outcomes[i].counted) << "a device's only completion in the group";
    }
    ASSERT_TRUE(outcomes[i].stats);
    EXPECT_EQ(outcomes[i].stats->dayId, in.dayId);
  }
  EXPECT_EQ(countedOf.size(), 41u);  // d0..d39 and yesterday's d7
  for (const auto& [key, n] : countedOf) EXPECT_EQ(n, 1) << key.second;
  EXPECT_FALSE(outcomes[41].counted);
  EXPECT_EQ(outcomes[41].record.seconds, 400) << "the earlier completion";
  if (GetParam() == "sqlite") {
    EXPECT_EQ(store->completionOf(kDay, "d5")->seconds, inputs[5].in.seconds);
  }
  // The counters, added up, agree with the rows, on each day.
  for (const std::int64_t day : {kDay, yesterday}) {
    SCOPED_TRACE(day);
    const auto stats = store->dayStats(day);
    const auto rows =
        blocker->query("SELECT word_index, seconds, country FROM completions WHERE day_id = ?", {day});
    EXPECT_EQ(stats->completed, static_cast<std::int64_t>(rows.size()));
    std::map<std::int64_t, std::int64_t> words;
    std::map<std::int64_t, std::int64_t> steps;
    std::map<std::string, std::int64_t> countries;
    for (const auto& row : rows) {
      ++words[cellInt(row, 0)];
      ++steps[stepOf(cellInt(row, 1))];
      ++countries[cellText(row, 2)];
    }
    for (const auto& [word, n] : words)
      EXPECT_EQ(stats->wordCounts.at(static_cast<std::size_t>(word)), n) << word;
    for (const auto& [step, n] : steps)
      EXPECT_EQ(stats->stepCounts.at(static_cast<std::size_t>(step)), n) << step;
    std::map<std::string, std::int64_t> counted(stats->countries.begin(), stats->countries.end());
    EXPECT_EQ(counted, countries);
  }
  EXPECT_EQ(store->dayStats(kDay)->completed, 41);
  EXPECT_EQ(store->dayStats(yesterday)->completed, 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, GroupedWritesTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace tr::gameserver
