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

// Absent, or a text.
bool optionalText(const platform::Json& record, const std::string& key) {
  auto it = record.find(key);
  return it == record.end() || it->is_string();
}

}  // namespace

bool isValidPuzzleRecord(const platform::Json& record) {
  if (!record.is_object()) return false;
  auto id = record.find("id");
  if (id == record.end() || !isWholeNumber(*id)) return false;
  auto letters = record.find("anagram");
  if (letters == record.end() || !letters->is_string()) return false;
  const auto& text = letters->get_ref<const std::string&>();
  if (text.size() != 7 || !isCapitals(text)) return false;
  if (!record.contains("s1")) return false;
  for (int i = 1; i <= 6; ++i) {
    const std::string n = std::to_string(i);
    if (auto s = record.find("s" + n); s != record.end()) {
      if (!s->is_string() || !isCapitals(s->get_ref<const std::string&>())) return false;
    }
    if (!optionalText(record, "d" + n)) return false;
  }
  return optionalText(record, "hint") && optionalText(record, "difficulty");
}

bool isShowableResults(const platform::Json& record) {
  if (!record.is_object()) return false;
  auto solutions = record.find("solutions");
  if (solutions == record.end() || !solutions->is_array()) return false;
  for (const auto& entry : *solutions) {
    if (!entry.is_object()) return false;
    auto word = entry.find("word");
    if (word == entry.end() || !word->is_string()) return false;
  }
  return true;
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
