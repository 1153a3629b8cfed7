#include "server/record_checks.hpp"

#include <cmath>
#include <limits>
#include <string>

namespace tr::server {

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

// Absent, or a text.
bool optionalText(const platform::Json& record, const std::string& key) {
  const platform::Json* v = field(record, key);
  return !v || v->is_string();
}

bool optionalWhole(const platform::Json& record, const std::string& key) {
  const platform::Json* v = field(record, key);
  return !v || isWholeNumber(*v);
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
    if (auto s = optionalString(record, "s" + std::to_string(i))) p.solutions.push_back(*s);
  p.hint = optionalString(record, "hint");
  p.difficulty = optionalString(record, "difficulty");
  return p;
}

bool isShowableResults(const platform::Json& record) {
  if (!record.is_object()) return false;
  auto solutions = record.find("solutions");
  if (solutions == record.end() || !solutions->is_array()) return false;
  for (const auto& entry : *solutions) {
    if (!entry.is_object()) return false;
    auto word = entry.find("word");
    if (word == entry.end() || !word->is_string()) return false;
    if (!optionalWhole(entry, "count")) return false;
  }
  for (const char* key : {"id", "started", "completed", "c1n", "c2n", "c3n", "under", "underCount"})
    if (!optionalWhole(record, key)) return false;
  return true;
}

bool isShowableYesterday(const platform::Json& record) {
  return isShowableResults(record) && field(record, "id") != nullptr;
}

bool isCountryList(const platform::Json& body) { return body.is_array(); }

std::optional<ParamValue> puzzleIdParam(const platform::Json& record) {
  if (!record.is_object()) return std::nullopt;
  auto id = record.find("id");
  if (id == record.end() || !id->is_number()) return std::nullopt;
  if (id->is_number_integer()) {
    if (id->is_number_unsigned() && id->get<std::uint64_t>() > std::numeric_limits<std::int64_t>::max())
      return ParamValue(id->get<double>());
    return ParamValue(id->get<std::int64_t>());
  }
  return ParamValue(id->get<double>());
}

ParamValue currentIdParam(const std::optional<platform::Json>& anagram) {
  if (anagram) {
    if (auto id = puzzleIdParam(*anagram)) return *id;
  }
  return ParamValue(std::int64_t{-1});
}

}  // namespace tr::server
