#include "gameserver/static_files.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace tr::gameserver {
namespace fs = std::filesystem;

namespace {

bool readWhole(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) return false;
  out = std::move(s).str();
  return true;
}

std::string etagOf(const std::string& body) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : body) h = (h ^ c) * 1099511628211ull;
  char text[24];
  std::snprintf(text, sizeof text, "\"%016llx\"", static_cast<unsigned long long>(h));
  return text;
}

bool within(const fs::path& root, const fs::path& path) {
  auto r = root.begin(), p = path.begin();
  for (; r != root.end(); ++r, ++p)
    if (p == path.end() || *r != *p) return false;
  return true;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Whether Accept-Encoding takes `coding` (a q of 0 refuses it).
bool accepts(std::string_view header, std::string_view coding) {
  const std::string h = lower(header);
  std::size_t start = 0;
  while (start <= h.size()) {
    std::size_t end = h.find(',', start);
    if (end == std::string::npos) end = h.size();
    std::string item = h.substr(start, end - start);
    start = end + 1;
    const std::size_t semi = item.find(';');
    std::string name = item.substr(0, semi);
    name.erase(0, name.find_first_not_of(" \t"));
    name.erase(name.find_last_not_of(" \t") + 1);
    if (name != coding && name != "*") continue;
    if (semi == std::string::npos) return true;
    const std::size_t q = item.find("q=", semi);
    if (q == std::string::npos) return true;
    return std::strtod(item.c_str() + q + 2, nullptr) > 0;
  }
  return false;
}

const char* reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 304:
      return "Not Modified";
    default:
      return "Method Not Allowed";
  }
}

}  // namespace

std::shared_ptr<const StaticFiles> StaticFiles::load(const fs::path& dir,
                                                     const std::function<void(const std::string&)>& warn) {
  std::error_code ec;
  const fs::path root = fs::canonical(dir, ec);
  if (ec || !fs::is_directory(root, ec)) throw std::runtime_error("no web folder at " + dir.string());
  auto out = std::make_shared<StaticFiles>();
  std::map<std::string, std::string> twins[2];  // .br, .gz by the path they stand for
  std::size_t total = 0;
  fs::recursive_directory_iterator it(root, fs::directory_options::none, ec), end;
  if (ec) throw std::runtime_error("cannot read the web folder " + root.string() + ": " + ec.message());
  for (; it != end; it.increment(ec)) {
    if (ec) throw std::runtime_error("cannot read the web folder " + root.string() + ": " + ec.message());
    const fs::path& path = it->path();
    const std::string name = path.filename().string();
    if (!name.empty() && name[0] == '.') {  // hidden files and folders are not published
      if (it->is_directory(ec)) it.disable_recursion_pending();
      continue;
    }
    // A link is published only when what it points at lies inside the folder.
    const fs::path real = fs::canonical(path, ec);
    if (ec || !within(root, real)) {
      if (warn) warn("web folder: left out " + path.string() + " (points outside the folder)");
      ec.clear();
      continue;
    }
    if (!fs::is_regular_file(real, ec)) continue;
    if (out->files_.size() + twins[0].size() + twins[1].size() >= kMaxFiles)
      throw std::runtime_error("the web folder holds more than " + std::to_string(kMaxFiles) + " files");
    std::string body;
    if (!readWhole(real, body)) throw std::runtime_error("cannot read " + real.string());
    total += body.size();
    if (total > kMaxTotalBytes) throw std::runtime_error("the web folder is larger than 256 MB");
    std::string rel = "/" + path.lexically_relative(root).generic_string();  // the link's own name
    auto endsWith = [&](std::string_view ext) {
      return rel.size() > ext.size() && rel.compare(rel.size() - ext.size(), ext.size(), ext) == 0;
    };
    if (endsWith(".br")) {
      twins[0][rel.substr(0, rel.size() - 3)] = std::move(body);
    } else if (endsWith(".gz")) {
      twins[1][rel.substr(0, rel.size() - 3)] = std::move(body);
    } else {
      File f;
      f.etag = etagOf(body);
      f.body = std::move(body);
      out->files_.emplace(std::move(rel), std::move(f));
    }
  }
  // A twin without its original is served under its own name, as it is.
  for (int k = 0; k < 2; ++k) {
    for (auto& [path, body] : twins[k]) {
      auto file = out->files_.find(path);
      if (file != out->files_.end()) {
        (k == 0 ? file->second.br : file->second.gz) = std::move(body);
      } else {
        File f;
        f.etag = etagOf(body);
        f.body = std::move(body);
        out->files_.emplace(path + (k == 0 ? ".br" : ".gz"), std::move(f));
      }
    }
  }
  return out;
}

std::string StaticFiles::normalPath(std::string_view target) {
  target = target.substr(0, target.find_first_of("?#"));
  if (target.empty() || target[0] != '/') return "";
  std::string decoded;
  for (std::size_t i = 0; i < target.size(); ++i) {
    char c = target[i];
    if (c == '%') {
      if (i + 2 >= target.size() || !std::isxdigit(static_cast<unsigned char>(target[i + 1])) ||
          !std::isxdigit(static_cast<unsigned char>(target[i + 2])))
        return "";
      c = static_cast<char>(std::stoi(std::string(target.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    }
    if (c == '\0' || c == '\\') return "";
    decoded += c;
  }
  // No empty, "." or ".." segment: a path names one file one way.
  std::size_t start = 1;
  while (start <= decoded.size()) {
    std::size_t end = decoded.find('/', start);
    if (end == std::string::npos) end = decoded.size();
    const std::string_view seg(decoded.data() + start, end - start);
    if (seg == "." || seg == ".." || (seg.empty() && end != decoded.size())) return "";
    start = end + 1;
  }
  if (decoded.back() == '/') decoded += "index.html";
  return decoded;
}

std::string StaticFiles::mimeType(std::string_view path) {
  static const std::pair<const char*, const char*> kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".css", "text/css; charset=utf-8"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".txt", "text/plain; charset=utf-8"},
      {".mp3", "audio/mpeg"},
      {".wav", "audio/wav"},
      {".gz", "application/gzip"},
  };
  const std::string p = lower(path);
  for (const auto& [ext, type] : kTypes) {
    const std::string_view e(ext);
    if (p.size() > e.size() && p.compare(p.size() - e.size(), e.size(), e) == 0) return type;
  }
  return "application/octet-stream";
}

bool StaticFiles::hashedName(std::string_view path) {
  const std::string_view name = path.substr(path.rfind('/') + 1);
  // Any dot-separated part of 8 or more hex digits that is not the extension.
  std::size_t start = name.find('.');
  while (start != std::string_view::npos) {
    const std::size_t end = name.find('.', start + 1);
    if (end == std::string_view::npos) break;
    const std::string_view part = name.substr(start + 1, end - start - 1);
    if (part.size() >= 8 && std::all_of(part.begin(), part.end(), [](char c) {
          return std::isxdigit(static_cast<unsigned char>(c)) != 0;
        }))
      return true;
    start = end;
  }
  return false;
}

std::optional<std::string> StaticFiles::respond(const Request& request) const {
  const std::string path = normalPath(request.target);
  if (path.empty()) return std::nullopt;
  auto it = files_.find(path);
  if (it == files_.end()) return std::nullopt;
  const File& file = it->second;
  const bool head = request.method == "HEAD";
  int status = request.method == "GET" || head ? 200 : 405;
  const std::string* body = &file.body;
  const char* coding = nullptr;
  if (status == 200 && !file.br.empty() && accepts(request.acceptEncoding, "br")) {
    body = &file.br;
    coding = "br";
  } else if (status == 200 && !file.gz.empty() && accepts(request.acceptEncoding, "gzip")) {
    body = &file.gz;
    coding = "gzip";
  }
  // One tag for each representation: the compressed bodies are other bytes.
  std::string tag = file.etag;
  if (coding) tag.insert(tag.size() - 1, std::string("-") + coding);
  if (status == 200 && !request.ifNoneMatch.empty() &&
      (request.ifNoneMatch.find(tag) != std::string_view::npos || request.ifNoneMatch == "*"))
    status = 304;
  std::string out = "HTTP/1.1 " + std::to_string(status) + " " + reason(status) + "\r\n";
  if (status == 405) {
    out += "Allow: GET, HEAD\r\nContent-Length: 0\r\n";
  } else {
    out += "Content-Type: " + mimeType(path) + "\r\n";
    out += hashedName(path) ? "Cache-Control: public, max-age=31536000, immutable\r\n"
                            : "Cache-Control: no-cache\r\n";
    out += "ETag: " + tag + "\r\nX-Content-Type-Options: nosniff\r\n";
    if (!file.br.empty() || !file.gz.empty()) out += "Vary: Accept-Encoding\r\n";
    if (coding && status == 200) out += std::string("Content-Encoding: ") + coding + "\r\n";
    out += "Content-Length: " + std::to_string(status == 200 ? body->size() : 0) + "\r\n";
  }
  if (!request.keepAlive) out += "Connection: close\r\n";
  out += "\r\n";
  if (status == 200 && !head) out += *body;
  return out;
}

}  // namespace tr::gameserver
