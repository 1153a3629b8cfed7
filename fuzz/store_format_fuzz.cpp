// The game's store files: any bytes read as entries (a damaged file is not a crash), and what is
// read writes out and reads back as the same entries.
#include <cstdint>
#include <string>

#include "fuzz_common.hpp"
#include "shell/store.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  tr::shell::Store::Entries entries;
  tr::shell::parseStore(text, entries);
  for (const auto& [key, value] : entries) {
    FUZZ_CHECK(!key.empty());
    FUZZ_CHECK(value.is_string() && !value.get<std::string>().empty());
  }
  const std::string written = tr::shell::formatStore(entries);
  tr::shell::Store::Entries again;
  tr::shell::parseStore(written, again);
  FUZZ_CHECK(again == entries);
  FUZZ_CHECK(tr::shell::formatStore(again) == written);
  return 0;
}
