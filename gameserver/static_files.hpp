// The browser build's files, served beside the API on the same origin. The folder is read once, at
// start: a request's path is only ever looked up among the files found then, so no request reaches
// the file system, and a link that points out of the folder is never loaded. Each file has its
// MIME type, its precompressed twins (NAME.br, NAME.gz) chosen by Accept-Encoding, and its caching:
// a content-hashed name is kept for a year, anything else (the page, the service worker, the
// manifest) is revalidated every time through its ETag.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tr::gameserver {

class StaticFiles {
 public:
  static constexpr std::size_t kMaxTotalBytes = 256u << 20;
  static constexpr std::size_t kMaxFiles = 4096;

  // Reads every regular file below `dir`; throws std::runtime_error when `dir` is not a readable
  // folder or holds more than the limits above. `warn` hears of the files left out.
  static std::shared_ptr<const StaticFiles> load(const std::filesystem::path& dir,
                                                 const std::function<void(const std::string&)>& warn = {});

  struct Request {
    std::string_view method;  // "GET" or "HEAD" are answered; others get 405
    std::string_view target;  // path and query string as sent
    std::string_view acceptEncoding;
    std::string_view ifNoneMatch;
    bool keepAlive = true;
  };
  // The whole HTTP/1.1 response, or nullopt when no file has that path (the caller answers).
  std::optional<std::string> respond(const Request& request) const;

  // The file a target names ("/" is "/index.html"): "" when the target cannot name one (a "..",
  // a NUL, a bad escape). Exposed for the tests.
  static std::string normalPath(std::string_view target);
  static std::string mimeType(std::string_view path);
  static bool hashedName(std::string_view path);  // NAME.<8 or more hex digits>.EXT

  std::size_t fileCount() const { return files_.size(); }

 private:
  struct File {
    std::string body, br, gz;  // the twins, when present
    std::string etag;
  };
  std::map<std::string, File, std::less<>> files_;  // by "/relative/path"
};

}  // namespace tr::gameserver
