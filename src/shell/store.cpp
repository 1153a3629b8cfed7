#include "shell/store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/clock.hpp"
#include "shell/dbug.hpp"
#include "shell/fatal.hpp"

namespace fs = std::filesystem;

namespace tr::shell {

namespace {

constexpr std::string_view kSeparator = "##";

bool isKeyChar(unsigned char c) { return (c < 128 && std::isalnum(c)) || c == '_'; }
// Letters, digits, underscore, punctuation, space, tab, vertical tab, form feed (ASCII only).
bool isValueChar(unsigned char c) {
  return (c < 128 && (std::isalnum(c) || std::ispunct(c))) || c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string numberText(double v) {
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9.2e18) {
    return std::to_string(static_cast<long long>(v));
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14g", v);
  return buf;
}

void parseLine(std::string_view line, Store::Entries& into) {
  std::size_t i = 0;
  const std::size_t n = line.size();
  while (i < n) {
    if (!isKeyChar(line[i])) {
      ++i;
      continue;
    }
    std::size_t keyEnd = i;
    while (keyEnd < n && isKeyChar(line[keyEnd])) ++keyEnd;
    // No key starting inside this run can be followed by anything else, so skip the whole run.
    if (line.substr(keyEnd, 2) != kSeparator) {
      i = keyEnd;
      continue;
    }
    std::size_t valueEnd = keyEnd + 2;
    while (valueEnd < n && isValueChar(line[valueEnd])) ++valueEnd;
    if (valueEnd == keyEnd + 2) {  // empty value: no entry here
      i = keyEnd;
      continue;
    }
    into[std::string(line.substr(i, keyEnd - i))] =
        std::string(line.substr(keyEnd + 2, valueEnd - keyEnd - 2));
    i = valueEnd;
  }
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Writes `text` to `tmp`, flushes it to the disk and renames it over `target`. On failure the
// target is untouched and `error` says why.
bool writeAtomically(const fs::path& target, const fs::path& tmp, const std::string& text,
                     const std::function<void()>& midWriteHook, std::string& error) {
  {
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(tmp.c_str(), "wb"));
    if (!f) {
      error = std::strerror(errno);
      return false;
    }
    const std::size_t half = text.size() / 2;
    bool ok = std::fwrite(text.data(), 1, half, f.get()) == half;
    if (midWriteHook) midWriteHook();
    ok = ok && std::fwrite(text.data() + half, 1, text.size() - half, f.get()) == text.size() - half;
    ok = ok && std::fflush(f.get()) == 0 && ::fsync(::fileno(f.get())) == 0;
    if (!ok) error = std::strerror(errno);
    if (std::fclose(f.release()) != 0 && ok) {
      error = std::strerror(errno);
      ok = false;
    }
    if (!ok) {
      std::error_code ignored;
      fs::remove(tmp, ignored);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(tmp, target, ec);
  if (ec) {
    error = ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  // Make the rename itself durable.
  int dir = ::open(target.parent_path().empty() ? "." : target.parent_path().c_str(), O_RDONLY);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace

std::string storeKeyText(const platform::Json& key) {
  if (key.is_string()) return key.get<std::string>();
  if (key.is_number_integer()) return std::to_string(key.get<long long>());
  if (key.is_number_unsigned()) return std::to_string(key.get<unsigned long long>());
  if (key.is_number_float()) return numberText(key.get<double>());
  return key.dump();
}

std::string storeValueText(const platform::Json& value) {
  std::string text = value.is_null() ? std::string() : storeKeyText(value);
  std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
  return text;
}

std::string formatStore(const Store::Entries& entries) {
  std::string out;
  for (const auto& [key, value] : entries) {
    out += key;
    out += kSeparator;
    out += storeValueText(value);
    out += '\n';
  }
  return out;
}

void parseStore(std::string_view text, Store::Entries& into) {
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) parseLine(text.substr(start, end - start), into);
    start = end + 1;
  }
}

Store::Store(std::string name, Entries defaults, Context context)
    : name_(std::move(name)), defaults_(std::move(defaults)), context_(std::move(context)) {}

Store Store::open(std::string name, Entries defaults, Context context) {
  Store store(std::move(name), std::move(defaults), std::move(context));
  if (store.context_.documentsDir.empty()) stopProgram("ERROR - settings file should exist, but does not.");
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(store.path(), ec);
  std::string why;
  if (!fs::exists(st)) {
    store.createFresh();
    // Read back as at any later launch, so the values are texts from the start.
    if (fs::exists(fs::symlink_status(store.path(), ec))) store.readFile(why);
    return store;
  }
  if (store.readFile(why)) return store;
  // Damaged (a folder, a device, a FIFO, unreadable): kept under another name and started afresh,
  // or, where it cannot be moved, the store runs on its defaults in memory.
  const std::string aside = store.setAside();
  if (!aside.empty()) {
    store.log("File (" + store.name_ + ") cannot be read (" + why + "): kept as " + aside +
              ", started afresh");
    store.createFresh();
  } else {
    store.log("File (" + store.name_ + ") cannot be read (" + why +
              ") nor moved aside: running on its defaults, " + "nothing of it is kept");
    store.memoryOnly_ = true;
    store.entries_ = store.defaults_;
    const double now = store.context_.clock ? store.context_.clock->epochSeconds() : 0;
    store.entries_["CREATED"] = static_cast<std::int64_t>(std::floor(now));
  }
  return store;
}

void Store::log(const std::string& line) const {
  if (context_.dbug) context_.dbug->wwprint(line, Channel::settings);
}

std::string Store::setAside() {
  const double now = context_.clock ? context_.clock->epochSeconds() : 0;
  const std::string base = path() + ".damaged-" + std::to_string(static_cast<std::int64_t>(std::floor(now)));
  for (int n = 0; n < 100; ++n) {
    const std::string target = n == 0 ? base : base + "-" + std::to_string(n);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(target, ec))) continue;
    // rename(2) moves a link itself, never what it points at.
    if (::rename(path().c_str(), target.c_str()) == 0) return target;
    return "";
  }
  return "";
}

std::string Store::path() const { return (fs::path(context_.documentsDir) / name_).string(); }

void Store::createFresh() {
  entries_ = defaults_;
  const double now = context_.clock ? context_.clock->epochSeconds() : 0;
  entries_["CREATED"] = static_cast<std::int64_t>(std::floor(now));
  writeFile();
}

bool Store::readFile(std::string& why) {
  // Only a regular file is opened: a device, a folder or a FIFO behind the name (or a link to one)
  // is never opened, and the check is made again on what was opened.
  std::error_code ec;
  const fs::file_status st = fs::status(path(), ec);
  if (ec || !fs::is_regular_file(st)) {
    why = ec ? ec.message() : "not a regular file";
    return false;
  }
  const int fd = ::open(path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    ::close(fd);
    why = "not a regular file";
    return false;
  }
  std::string text;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      text.append(buf, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = std::strerror(errno);
      ::close(fd);
      return false;
    }
    break;
  }
  ::close(fd);
  parseStore(text, entries_);
  return true;
}

void Store::writeFile() {
  if (memoryOnly_) return;  // said once, at open
  std::string error;
  const fs::path target = path();
  lastWriteFailed_ = !writeAtomically(target, fs::path(target.string() + ".tmp"), formatStore(entries_),
                                      context_.midWriteHook, error);
  if (lastWriteFailed_ && context_.dbug) {
    context_.dbug->wwprint("File (" + name_ + ") could not be written: " + error, Channel::settings);
  }
}

void Store::sWrite(const platform::Json& key, platform::Json value) {
  if (value.is_null()) {
    entries_.erase(storeKeyText(key));
  } else {
    entries_[storeKeyText(key)] = std::move(value);
  }
  writeFile();
}

void Store::sWriteT(const Entries& pairs) {
  for (const auto& [key, value] : pairs) {
    if (value.is_null()) {
      entries_.erase(key);
    } else {
      entries_[key] = value;
    }
  }
  writeFile();
}

std::optional<platform::Json> Store::sRead(const platform::Json& key) const {
  if (!key.is_string()) return std::nullopt;  // looked up unchanged: a number finds nothing
  auto it = entries_.find(key.get<std::string>());
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

void Store::clear() {
  std::error_code ec;
  if (!fs::remove(path(), ec) && context_.dbug) {
    const std::string reason = ec ? ec.message() : std::string("No such file or directory");
    context_.dbug->wwprint("File (" + name_ + ") could not be removed: " + reason, Channel::settings);
  }
  createFresh();
}

namespace sFuncs {

Store newStore(const std::string& name, const Store::Context& where, Store::Entries defaults) {
  return Store::open(name, std::move(defaults), where);
}

}  // namespace sFuncs

}  // namespace tr::shell
