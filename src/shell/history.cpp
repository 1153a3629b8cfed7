#include "shell/history.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "shell/day.hpp"
#include "shell/dbug.hpp"

namespace fs = std::filesystem;

namespace tr::shell {

namespace {

std::optional<std::int64_t> wholeNumber(std::string_view text) {
  std::int64_t v = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return v;
}

std::vector<std::string> fields(const std::string& value) {
  std::vector<std::string> out;
  std::string::size_type start = 0;
  while (true) {
    const auto comma = value.find(',', start);
    out.push_back(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return out;
    start = comma + 1;
  }
}

bool isDayId(std::int64_t id) { return id > 0 && id % kDaySeconds == 0; }

bool isWord(const std::string& word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// Unreadable, holding a NUL byte, or text in which not one entry can be found.
bool isDamaged(const fs::path& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return false;
  if (!fs::is_regular_file(path, ec)) return true;
  std::ifstream in(path, std::ios::binary);
  if (!in) return true;
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return true;
  if (text.find('\0') != std::string::npos) return true;
  Store::Entries found;
  parseStore(text, found);
  return !text.empty() && found.empty();
}

// "history.damaged", or the first free "history.damaged.N": an older damaged file is kept too.
bool setAsideFile(const fs::path& path, std::string& error) {
  fs::path target = path.string() + ".damaged";
  std::error_code ec;
  for (int n = 1; fs::exists(target, ec) && n < 1000; ++n)
    target = path.string() + ".damaged." + std::to_string(n);
  fs::rename(path, target, ec);
  if (ec) error = ec.message();
  return !ec;
}

}  // namespace

std::string historyValueText(const HistoryEntry& e) {
  return std::string(e.solved ? "1" : "0") + "," + (e.seconds ? std::to_string(*e.seconds) : "-") + "," +
         (isWord(e.word) ? e.word : "-") + "," + (e.hintOpened ? "1" : "0");
}

std::optional<HistoryEntry> readHistoryEntry(const std::string& key, const std::string& value) {
  const auto day = wholeNumber(key);
  if (!day || !isDayId(*day)) return std::nullopt;
  const auto f = fields(value);
  if (f.size() != 4 || (f[0] != "0" && f[0] != "1") || (f[3] != "0" && f[3] != "1")) return std::nullopt;
  HistoryEntry e;
  e.dayId = *day;
  e.solved = f[0] == "1";
  if (f[1] != "-") {
    e.seconds = wholeNumber(f[1]);
    if (!e.seconds || *e.seconds < 0) return std::nullopt;
  }
  if (f[2] != "-") {
    if (!isWord(f[2])) return std::nullopt;
    e.word = f[2];
  }
  e.hintOpened = f[3] == "1";
  if (!e.solved && e.seconds) return std::nullopt;  // a time belongs to a solve
  return e;
}

History History::open(Store::Context context) {
  const fs::path path = fs::path(context.documentsDir) / kHistoryStoreName;
  bool setAside = false;
  std::string name = kHistoryStoreName;
  if (!context.documentsDir.empty() && isDamaged(path)) {
    std::string error;
    setAside = setAsideFile(path, error);
    if (!setAside) {
      // It cannot even be moved: carry on in a file beside it, leaving it as it is.
      name = kHistoryStoreName + ".next";
      if (context.dbug)
        context.dbug->wwprint("File (history) could not be set aside: " + error, Channel::settings);
      if (isDamaged(fs::path(context.documentsDir) / name)) {
        std::error_code ec;
        fs::remove_all(fs::path(context.documentsDir) / name, ec);
      }
    } else if (context.dbug) {
      context.dbug->wwprint("File (history) was damaged and has been set aside", Channel::settings);
    }
  }
  return History(Store::open(name, {}, std::move(context)), setAside);
}

std::optional<HistoryEntry> History::entry(std::int64_t dayId) const {
  const auto value = store_.sRead(std::to_string(dayId));
  if (!value || !value->is_string()) return std::nullopt;
  return readHistoryEntry(std::to_string(dayId), value->get<std::string>());
}

std::vector<HistoryEntry> History::entries() const {
  std::vector<HistoryEntry> out;
  for (const auto& [key, value] : store_.sReadT()) {
    if (!value.is_string()) continue;
    if (auto e = readHistoryEntry(key, value.get<std::string>())) out.push_back(*e);
  }
  std::sort(out.begin(), out.end(),
            [](const HistoryEntry& a, const HistoryEntry& b) { return a.dayId < b.dayId; });
  return out;
}

std::optional<std::int64_t> History::latestDay() const {
  const auto all = entries();
  if (all.empty()) return std::nullopt;
  return all.back().dayId;
}

HistoryWrite History::check(std::int64_t dayId, std::int64_t todayId) const {
  if (!isDayId(dayId)) return HistoryWrite::notADay;
  if (dayId > todayId + kDaySeconds) return HistoryWrite::future;
  // Only the readable entries up to tomorrow count: a damaged line cannot block a day.
  for (const HistoryEntry& e : entries())
    if (e.dayId > dayId && e.dayId <= todayId + kDaySeconds) return HistoryWrite::beforeLatest;
  return HistoryWrite::written;
}

void History::write(const HistoryEntry& e) { store_.sWrite(std::to_string(e.dayId), historyValueText(e)); }

HistoryWrite History::recordStarted(std::int64_t dayId, std::int64_t todayId) {
  if (const HistoryWrite w = check(dayId, todayId); w != HistoryWrite::written) return w;
  if (entry(dayId)) return HistoryWrite::written;  // already there, solved or not
  HistoryEntry e;
  e.dayId = dayId;
  write(e);
  return HistoryWrite::written;
}

HistoryWrite History::recordSolved(std::int64_t dayId, std::optional<std::int64_t> seconds,
                                   const std::string& word, std::int64_t todayId) {
  if (const HistoryWrite w = check(dayId, todayId); w != HistoryWrite::written) return w;
  HistoryEntry e = entry(dayId).value_or(HistoryEntry{});
  if (e.solved) return HistoryWrite::alreadySolved;
  e.dayId = dayId;
  e.solved = true;
  e.seconds = seconds && *seconds >= 0 ? seconds : std::nullopt;
  e.word = isWord(word) ? word : std::string();
  write(e);
  return HistoryWrite::written;
}

HistoryWrite History::recordHintOpened(std::int64_t dayId, std::int64_t todayId) {
  if (const HistoryWrite w = check(dayId, todayId); w != HistoryWrite::written) return w;
  HistoryEntry e = entry(dayId).value_or(HistoryEntry{});
  if (e.hintOpened && e.dayId == dayId) return HistoryWrite::written;
  e.dayId = dayId;
  e.hintOpened = true;
  write(e);
  return HistoryWrite::written;
}

HistoryStats historyStats(const std::vector<HistoryEntry>& entries, std::int64_t todayId) {
  HistoryStats s;
  std::vector<const HistoryEntry*> solved;
  for (const HistoryEntry& e : entries) {
    if (e.dayId > todayId + kDaySeconds) continue;
    if (e.solved) {
      solved.push_back(&e);
      ++s.played;
    } else if (e.dayId < todayId) {
      ++s.played;  // started and never solved, once its day is over
    }
  }
  std::sort(solved.begin(), solved.end(), [](auto* a, auto* b) { return a->dayId < b->dayId; });
  s.solved = static_cast<int>(solved.size());
  if (s.played > 0) s.solveRate = static_cast<int>(std::floor(s.solved * 100.0 / s.played));

  int run = 0;
  std::int64_t previous = 0;
  for (const HistoryEntry* e : solved) {
    run = (run > 0 && e->dayId == previous + kDaySeconds) ? run + 1 : 1;
    previous = e->dayId;
    s.bestStreak = std::max(s.bestStreak, run);
  }
  if (!solved.empty() && solved.back()->dayId >= todayId - kDaySeconds) s.currentStreak = run;

  std::int64_t total = 0;
  int timed = 0;
  for (const HistoryEntry* e : solved) {
    if (!e->seconds) continue;
    s.bestSeconds = s.bestSeconds ? std::min(*s.bestSeconds, *e->seconds) : *e->seconds;
    total += std::min(*e->seconds, kHistoryTimeCap);
    ++timed;
    s.lastTimes.push_back(*e->seconds);
  }
  if (timed > 0)
    s.averageSeconds = static_cast<std::int64_t>(std::llround(static_cast<double>(total) / timed));
  if (s.lastTimes.size() > kHistoryChartTimes)
    s.lastTimes.erase(s.lastTimes.begin(),
                      s.lastTimes.end() - static_cast<std::ptrdiff_t>(kHistoryChartTimes));
  return s;
}

}  // namespace tr::shell
