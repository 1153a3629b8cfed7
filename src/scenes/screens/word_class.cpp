/*
 * Cuts the bracketed word class from a definition and maps it to a colour. classPrefix feeds
 * wordClass, whose result wordClassColour looks up and passes to hexColour8 for conversion.
 */
#include "scenes/screens/word_class.hpp"

#include <map>

namespace tr::scenes {

std::string classPrefix(const std::string& definition) {
  // "(NOUN) PEOPLE WHO FISH" gives "(NOUN)", which wordClass turns into "NOUN".
  const auto close = definition.find(')');
  return close == std::string::npos ? definition : definition.substr(0, close + 1);
}

std::string wordClass(const std::string& prefix) {
  return prefix.size() < 2 ? std::string() : prefix.substr(1, prefix.size() - 2);
}

platform::Color hexColour8(const std::string& hex) {
  if (hex.size() != 9 || hex[0] != '#') return {0, 0, 0, 1};
  double parts[4];
  for (int i = 0; i < 4; ++i) {
    const std::string byte = hex.substr(1 + 2 * i, 2);
    std::size_t used = 0;
    int value = 0;
    try {
      value = std::stoi(byte, &used, 16);
    } catch (...) {
      return {0, 0, 0, 1};
    }
    // stoi stops quietly at the first character that is not hexadecimal, so "5g" would pass as 5
    // without this count.
    if (used != 2) return {0, 0, 0, 1};
    // For "#dd73d45e" the first byte is 221, giving about 0.867, and the last is 94, giving about
    // 0.369.
    parts[i] = value / 255.0;
  }
  return {parts[0], parts[1], parts[2], parts[3]};
}

platform::Color wordClassColour(const std::string& wordClass) {
  static const std::map<std::string, std::string> colours = {
      {"NOUN", "#ff51626f"},        {"PRONOUN", "#dd73d45e"},         {"ADJECTIVE", "#b157ff5e"},
      {"VERB", "#00dea55e"},        {"VERB-TRANSITIVE", "#00dea55e"}, {"ADVERB", "#9edf0d5e"},
      {"PREPOSITION", "#00acde5e"}, {"INTERJECTION", "#00501e5e"},    {"CONJUNCTION", "#ff5217a3"}};
  auto it = colours.find(wordClass);
  return hexColour8(it == colours.end() ? "#ff5217a3" : it->second);
}

}  // namespace tr::scenes
