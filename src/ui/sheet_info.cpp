/*
 * Turns a sheet's JSON description into frame rectangles and a name index, or into an error text.
 * loadSheetInfo reads the file and puts its path before any error from parseSheetInfo, which stops
 * at the first fault it meets. Sizes and rectangles are strict: one bad value rejects the whole
 * description. An unusable frame number only leaves its name without a number.
 */
#include "ui/sheet_info.hpp"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace tr::ui {

using nlohmann::json;

std::optional<int> SheetInfo::getFrameIndex(const std::string& name) const {
  auto it = frameIndex_.find(name);
  if (it == frameIndex_.end()) return std::nullopt;
  return it->second;
}

// Names without a usable number are included, so the registry still maps them to their sheet and
// getImage can name that sheet in its error.
std::vector<std::string> SheetInfo::frameNames() const {
  std::vector<std::string> names;
  names.reserve(frameIndex_.size());
  for (const auto& [name, number] : frameIndex_) names.push_back(name);
  return names;
}

namespace {

// On failure `out` is left alone and `error` is set. A value written as 12.0 is refused too,
// because the JSON library holds it as floating point.
bool readInt(const json& obj, const char* key, int& out, std::string& error, const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_number_integer()) {
    error = where + ": \"" + key + "\" must be a whole number";
    return false;
  }
  out = it->get<int>();
  return true;
}

// An absent key counts as success and leaves `out` empty, but a key present with null is ill-typed
// and fails.
bool readOptionalInt(const json& obj, const char* key, std::optional<int>& out, std::string& error,
                     const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end()) return true;
  if (!it->is_number_integer()) {
    error = where + ": \"" + key + "\" must be a whole number";
    return false;
  }
  out = it->get<int>();
  return true;
}

// `number` counts from 1, as the frame index does, and serves only the error text.
std::optional<platform::SheetFrame> readFrame(const json& f, std::size_t number, std::string& error) {
  const std::string where = "frame " + std::to_string(number);
  if (!f.is_object()) {
    error = where + " is not an object";
    return std::nullopt;
  }
  platform::SheetFrame frame;
  // The chain stops at the first field that fails, so `error` names that field and no later call
  // overwrites it.
  if (!readInt(f, "x", frame.x, error, where) || !readInt(f, "y", frame.y, error, where) ||
      !readInt(f, "width", frame.width, error, where) || !readInt(f, "height", frame.height, error, where) ||
      !readOptionalInt(f, "sourceX", frame.sourceX, error, where) ||
      !readOptionalInt(f, "sourceY", frame.sourceY, error, where) ||
      !readOptionalInt(f, "sourceWidth", frame.sourceWidth, error, where) ||
      !readOptionalInt(f, "sourceHeight", frame.sourceHeight, error, where)) {
    return std::nullopt;
  }
  if (frame.x < 0 || frame.y < 0 || frame.width <= 0 || frame.height <= 0) {
    error = where + " has a negative position or an empty size";
    return std::nullopt;
  }
  return frame;
}

}  // namespace

SheetInfoResult parseSheetInfo(const std::string& jsonText) {
  json doc;
  try {
    doc = json::parse(jsonText);
  } catch (const json::parse_error& e) {
    return {std::nullopt, std::string("not valid JSON (byte ") + std::to_string(e.byte) + ")"};
  }
  // The order of the tests matters: on this non-const document, doc["sheet"] would insert a null
  // for a missing key and would throw on an array or a string.
  if (!doc.is_object() || !doc.contains("sheet") || !doc["sheet"].is_object()) {
    return {std::nullopt, "no \"sheet\" record"};
  }
  const json& sheet = doc["sheet"];
  std::string error;
  platform::SheetDescription desc;
  if (!readInt(sheet, "sheetContentWidth", desc.sheetContentWidth, error, "sheet") ||
      !readInt(sheet, "sheetContentHeight", desc.sheetContentHeight, error, "sheet")) {
    return {std::nullopt, error};
  }
  auto frames = sheet.find("frames");
  if (frames == sheet.end() || !frames->is_array()) return {std::nullopt, "sheet: no \"frames\" list"};
  desc.frames.reserve(frames->size());
  for (std::size_t i = 0; i < frames->size(); ++i) {
    auto frame = readFrame((*frames)[i], i + 1, error);
    if (!frame) return {std::nullopt, error};
    desc.frames.push_back(*frame);
  }

  // A name whose number is unusable stays known (so a lookup can say which sheet is broken) but
  // has no frame number.
  std::map<std::string, std::optional<int>> index;
  auto frameIndex = doc.find("frameIndex");
  if (frameIndex == doc.end() || !frameIndex->is_object()) return {std::nullopt, "no \"frameIndex\" map"};
  for (const auto& [name, value] : frameIndex->items()) {
    std::optional<int> number;
    // Compared as long long before narrowing, so a number too large for int is turned down, not
    // cut short. 0 or "3" also leaves the name without a number. The frame count is not consulted
    // here; getImage meets a number past the end through its null frame check.
    if (value.is_number_integer() && value.get<long long>() >= 1 && value.get<long long>() <= 1 << 30) {
      number = value.get<int>();
    }
    index.emplace(name, number);
  }
  return {SheetInfo(std::move(desc), std::move(index)), ""};
}

SheetInfoResult loadSheetInfo(const std::string& pathWithoutExtension) {
  const std::string path = pathWithoutExtension + ".json";
  std::ifstream in(path, std::ios::binary);
  if (!in) return {std::nullopt, "cannot read " + path};
  std::ostringstream text;
  text << in.rdbuf();
  SheetInfoResult result = parseSheetInfo(text.str());
  if (!result.info) result.error = path + ": " + result.error;
  return result;
}

}  // namespace tr::ui
