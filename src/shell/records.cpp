#include "shell/records.hpp"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

namespace tr::shell {

std::string plainNumber(double value) {
  char buf[64];
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
    std::snprintf(buf, sizeof buf, "%.0f", value);
    if (std::string(buf) == "-0") return "0";
  } else {
    std::snprintf(buf, sizeof buf, "%.14g", value);
  }
  return buf;
}

namespace {

bool isCapitals(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < 'A' || c > 'Z') return false;
  return true;
}

bool isWholeNumber(const platform::Json& v) {
  if (v.is_number_integer()) return true;
  if (!v.is_number_float()) return false;
  const double d = v.get<double>();
  return std::isfinite(d) && d == std::floor(d);
}

// The field, unless it is absent or null.
const platform::Json* field(const platform::Json& record, const std::string& key) {
  auto it = record.find(key);
  return it == record.end() || it->is_null() ? nullptr : &*it;
}

// A finite number, or a text that is one whole (" 12", "1e3" and "0x1" are not).
std::optional<double> lenientNumber(const platform::Json& value) {
  if (value.is_number()) {
    const double v = value.get<double>();
    return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
  }
  if (!value.is_string()) return std::nullopt;
  const std::string& s = value.get_ref<const std::string&>();
  if (s.empty() || s.size() > 32) return std::nullopt;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != '-') return std::nullopt;
  try {
    std::size_t used = 0;
    const double v = std::stod(s, &used);
    if (used == s.size() && std::isfinite(v)) return v;
  } catch (...) {
  }
  return std::nullopt;
}

// Absent, or a text.
bool optionalText(const platform::Json& record, const std::string& key) {
  const platform::Json* v = field(record, key);
  return !v || v->is_string();
}

// A number, or a text of digits (a time has always been taken either way).
std::optional<double> lenientNumber(const platform::Json& record, const std::string& key) {
  const platform::Json* it = field(record, key);
  if (!it) return std::nullopt;
  return lenientNumber(*it);
}

// A count: a number or numeric text, rounded to whole; a negative one is no count.
std::optional<double> lenientCount(const platform::Json& value) {
  const std::optional<double> v = lenientNumber(value);
  if (!v || *v < 0) return std::nullopt;
  return std::round(*v);
}

std::optional<double> lenientCount(const platform::Json& record, const std::string& key) {
  const platform::Json* v = field(record, key);
  return v ? lenientCount(*v) : std::nullopt;
}

// `id`: a whole number (or its digits) within the days a calendar date can name; else absent.
std::optional<std::int64_t> lenientId(const platform::Json& record) {
  const platform::Json* v = field(record, "id");
  if (!v) return std::nullopt;
  if (v->is_number_integer() && !v->is_number_unsigned()) {
    const std::int64_t id = v->get<std::int64_t>();
    return isDayIdInRange(id) ? std::optional<std::int64_t>(id) : std::nullopt;
  }
  const std::optional<double> d = lenientNumber(*v);
  if (!d || *d != std::floor(*d) || *d < static_cast<double>(kMinDayId) ||
      *d > static_cast<double>(kMaxDayId))
    return std::nullopt;
  return static_cast<std::int64_t>(*d);
}

// Tiles exist for A to Z only: a word is shown in capitals, other characters left out.
std::string tileWord(const std::string& word) {
  std::string out;
  for (char c : word) {
    const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (up >= 'A' && up <= 'Z') out += up;
  }
  return out;
}

std::optional<std::string> optionalString(const platform::Json& record, const std::string& key) {
  const platform::Json* v = field(record, key);
  return v ? std::optional<std::string>(v->get<std::string>()) : std::nullopt;
}

}  // namespace

bool isValidPuzzleRecord(const platform::Json& record) {
  if (!record.is_object()) return false;
  const platform::Json* id = field(record, "id");
  if (!id || !isWholeNumber(*id)) return false;
  // Checked as a double before any cast: 1e308 is whole, and no int64.
  if (id->is_number_unsigned()  ? id->get<std::uint64_t>() > static_cast<std::uint64_t>(kMaxDayId)
      : id->is_number_integer() ? !isDayIdInRange(id->get<std::int64_t>())
                                : id->get<double>() < static_cast<double>(kMinDayId) ||
                                      id->get<double>() > static_cast<double>(kMaxDayId))
    return false;
  const platform::Json* letters = field(record, "anagram");
  if (!letters || !letters->is_string()) return false;
  const auto& text = letters->get_ref<const std::string&>();
  if (text.size() != 7 || !isCapitals(text)) return false;
  if (!field(record, "s1")) return false;
  for (int i = 1; i <= 6; ++i) {
    const std::string n = std::to_string(i);
    if (const platform::Json* s = field(record, "s" + n)) {
      if (!s->is_string() || !isCapitals(s->get_ref<const std::string&>())) return false;
    }
    if (!optionalText(record, "d" + n)) return false;
  }
  return optionalText(record, "hint") && optionalText(record, "difficulty");
}

platform::Json withoutNullFields(platform::Json record) {
  if (!record.is_object()) return record;
  for (auto it = record.begin(); it != record.end();) it = it->is_null() ? record.erase(it) : std::next(it);
  return record;
}

bool Puzzle::isSolution(const std::string& word) const {
  for (const auto& s : solutions)
    if (s == word) return true;
  return false;
}

std::optional<Puzzle> readPuzzle(const platform::Json& record) {
  if (!isValidPuzzleRecord(record)) return std::nullopt;
  Puzzle p;
  p.id = static_cast<std::int64_t>(record.at("id").get<double>());
  if (record.at("id").is_number_integer()) p.id = record.at("id").get<std::int64_t>();
  p.letters = record.at("anagram").get<std::string>();
  for (int i = 1; i <= 6; ++i)
    if (auto s = optionalString(record, "s" + std::to_string(i))) {
      p.solutions.push_back(*s);
      p.definitions.push_back(optionalString(record, "d" + std::to_string(i)));
    }
  p.hint = optionalString(record, "hint");
  p.difficulty = optionalString(record, "difficulty");
  return p;
}

std::optional<std::string> lenientText(const platform::Json& record, const std::string& key) {
  const platform::Json* it = field(record, key);
  if (!it) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number()) return plainNumber(it->get<double>());
  return std::nullopt;
}

std::optional<Results> readResults(const platform::Json& record) {
  if (!record.is_object()) return std::nullopt;
  // The decoded body is the record: a field that cannot be read is absent, and only the line that
  // shows it goes without.
  Results r;
  if (const platform::Json* list = field(record, "solutions"); list && list->is_array()) {
    for (const auto& entry : *list) {
      if (!entry.is_object()) continue;
      const auto word = lenientText(entry, "word");
      if (!word) continue;
      Solution s{tileWord(*word), lenientText(entry, "def").value_or(""),
                 lenientCount(entry, "count").value_or(-1)};
      if (!s.word.empty()) r.solutions.push_back(std::move(s));
    }
  }
  r.id = lenientId(record);
  r.started = lenientCount(record, "started");
  r.completed = lenientCount(record, "completed");
  r.under = lenientCount(record, "under");
  r.underCount = lenientCount(record, "underCount");
  for (std::size_t i = 0; i < r.countries.size(); ++i) {
    const std::string key = "c" + std::to_string(i + 1);
    const auto code = lenientText(record, key);
    if (code && !code->empty() && *code != "XX")
      r.countries[i] = CountryEntry{*code, lenientText(record, key + "en").value_or(""),
                                    lenientCount(record, key + "n").value_or(0)};
  }
  auto from = record.find("fromServer");
  r.fromServer = from != record.end() && from->is_boolean() && from->get<bool>();
  r.timeComplete = lenientNumber(record, "timeComplete");
  if (auto times = record.find("times"); times != record.end() && times->is_array()) {
    for (const auto& entry : *times) {
      if (r.times.size() == kTimesKept) break;
      // Heights of the chart: taken as they come (numeric text too), never below 0.
      const std::optional<double> v = lenientNumber(entry);
      r.times.push_back(v && *v > 0 ? *v : 0);
    }
  }
  return r;
}

std::optional<Yesterday> readYesterday(const platform::Json& record) {
  auto results = readResults(record);
  if (!results) return std::nullopt;
  Yesterday y;
  static_cast<Standings&>(y) = std::move(*results);
  return y;
}

bool isShowableResults(const platform::Json& record) { return readResults(record).has_value(); }

bool isShowableYesterday(const platform::Json& record) { return readYesterday(record).has_value(); }

bool isCountryList(const platform::Json& body) { return body.is_array(); }

bool isDayIdInRange(std::int64_t id) { return id >= kMinDayId && id <= kMaxDayId; }

std::optional<double> countField(const platform::Json& record, const std::string& key) {
  return record.is_object() ? lenientCount(record, key) : std::nullopt;
}

}  // namespace tr::shell
