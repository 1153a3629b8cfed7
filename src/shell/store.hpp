// `sFuncs`: small key-value stores kept whole in memory, one text file each in the documents
// folder, rewritten at every change. One line per entry: key, "##", value. A value keeps its type
// while the program runs and reads back as text after a restart.
//
// Writes go to "<name>.tmp" beside the store, are flushed, then renamed over it, so a crash or a
// full disk during a write leaves the previous file whole.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/json.hpp"

namespace tr::platform {
class Clock;
}

namespace tr::shell {

class Dbug;

class Store {
 public:
  using Entries = std::map<std::string, platform::Json>;

  struct Context {
    std::string documentsDir;
    const platform::Clock* clock = nullptr;  // for `CREATED`
    const Dbug* dbug = nullptr;              // failures are logged on the `settings` channel
    // Test seam: runs once half of the new file's text has been written (a throw here is a crash).
    std::function<void()> midWriteHook;
  };

  // `new`: opens the store, creating its file with the defaults and `CREATED` when missing. A file
  // that cannot be read as one (a folder, a device or a link to one, a FIFO, unreadable) is kept
  // under "<name>.damaged-<seconds>" and the store starts afresh; where it cannot be moved, the
  // store runs on its defaults in memory and writes nothing. Either is said once in the log.
  static Store open(std::string name, Entries defaults, Context context);
  // One object per file: a copy would write entries the other does not know.
  Store(Store&&) = default;
  Store& operator=(Store&&) = default;
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // A key given as a number is stored under its decimal text; a null value removes the entry.
  void sWrite(const platform::Json& key, platform::Json value);
  void sWriteT(const Entries& pairs);
  // Looks the key up unchanged: only a text key can find anything.
  std::optional<platform::Json> sRead(const platform::Json& key) const;
  Entries& sReadT() { return entries_; }  // the entries themselves, not a copy
  void clear();
  const std::string& getFilename() const { return name_; }

  std::string path() const;  // the store's file
  bool lastWriteFailed() const { return lastWriteFailed_; }
  bool memoryOnly() const { return memoryOnly_; }  // its file could be neither read nor moved aside
  Context& context() { return context_; }

 private:
  Store(std::string name, Entries defaults, Context context);
  void createFresh();
  bool readFile(std::string& why);  // false: not a readable regular file, and why
  std::string setAside();           // the new name, or "" when it could not be moved
  void log(const std::string& line) const;
  void writeFile();  // sfWriteFile

  std::string name_;
  Entries defaults_;
  Entries entries_;
  Context context_;
  bool lastWriteFailed_ = false;
  bool memoryOnly_ = false;
};

// The file format, apart from the file itself.
std::string storeKeyText(const platform::Json& key);      // decimal text for numbers
std::string storeValueText(const platform::Json& value);  // line breaks removed
std::string formatStore(const Store::Entries& entries);
// The reading rule: every key "##" value run in every line; later entries win.
void parseStore(std::string_view text, Store::Entries& into);

namespace sFuncs {
// `new`: the store `name` in the context's documents folder.
Store newStore(const std::string& name, const Store::Context& where, Store::Entries defaults = {});
}  // namespace sFuncs

}  // namespace tr::shell
