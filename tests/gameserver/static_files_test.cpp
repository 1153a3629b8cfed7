// The browser build's files served beside the API: only what the folder held at start, under one
// spelling each, with its type, its compressed twin when the client takes it, and its caching.
#include "gameserver/static_files.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <thread>

#include "gameserver/clock.hpp"
#include "gameserver/server_instance.hpp"
#include "test_support.hpp"

namespace tr::gameserver {
namespace {

namespace fs = std::filesystem;

void write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string header(const std::string& response, const std::string& name) {
  const auto head = response.substr(0, response.find("\r\n\r\n"));
  const auto at = head.find("\r\n" + name + ": ");
  if (at == std::string::npos) return "";
  const auto start = at + 4 + name.size();
  return head.substr(start, head.find("\r\n", start) - start);
}

std::string body(const std::string& response) {
  const auto at = response.find("\r\n\r\n");
  return at == std::string::npos ? "(no answer)" : response.substr(at + 4);
}
int status(const std::string& response) {
  return response.size() > 12 ? std::stoi(response.substr(9, 3)) : 0;
}

class StaticFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_.path() / "web";
    write(root_ / "index.html", "<!doctype html>page");
    write(root_ / "tessarune.0123abcd.wasm", "WASM");
    write(root_ / "tessarune.0123abcd.wasm.gz", "GZ");
    write(root_ / "tessarune.0123abcd.wasm.br", "BR");
    write(root_ / "sw.js", "self.x=1");
    write(root_ / "icons" / "icon-192.png", "PNG");
    write(root_ / ".hidden", "secret");
    write(dir_.path() / "outside.txt", "outside");
    fs::create_symlink(dir_.path() / "outside.txt", root_ / "escape.txt");
    fs::create_symlink(dir_.path(), root_ / "up");
    fs::create_symlink(root_ / "index.html", root_ / "alias.html");
    files_ = StaticFiles::load(root_, [this](const std::string& line) { warnings_ += line + "\n"; });
  }
  std::string get(const std::string& target, const std::string& encoding = "", const std::string& etag = "",
                  const std::string& method = "GET") {
    auto r = files_->respond({method, target, encoding, etag, true});
    return r ? *r : "";
  }

  testing::TempDir dir_;
  fs::path root_;
  std::shared_ptr<const StaticFiles> files_;
  std::string warnings_;
};

TEST_F(StaticFilesTest, NothingOutsideTheFolderNorHiddenIsServedWhateverThePathSays) {
  for (const char* target :
       {"/../outside.txt", "/%2e%2e/outside.txt", "/icons/../../outside.txt", "/escape.txt",
        "/up/outside.txt", "/up/web/index.html", "/.hidden", "/index.html%00.png", "/icons\\..\\index.html",
        "//index.html", "/./index.html", "/icons/%zz", "index.html", "/nothing.js"}) {
    EXPECT_EQ(get(target), "") << target;
  }
  EXPECT_NE(warnings_.find("escape.txt"), std::string::npos) << warnings_;
  EXPECT_EQ(warnings_.find("alias"), std::string::npos) << warnings_;
  // A link that stays inside is published like the file itself.
  EXPECT_EQ(body(get("/alias.html")), "<!doctype html>page");
  EXPECT_EQ(files_->fileCount(), 5u);  // index, wasm, sw.js, the icon, the alias
}

TEST_F(StaticFilesTest, TypesTwinsAndCaching) {
  const std::string page = get("/?v=2");
  EXPECT_EQ(status(page), 200);
  EXPECT_EQ(body(page), "<!doctype html>page");
  EXPECT_EQ(header(page, "Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(header(page, "Cache-Control"), "no-cache");
  EXPECT_EQ(header(get("/sw.js"), "Cache-Control"), "no-cache");
  EXPECT_EQ(header(get("/icons/icon-192.png"), "Content-Type"), "image/png");

  struct Case {
    std::string acceptEncoding, body, coding;
  };
  for (const Case& c :
       {Case{"", "WASM", ""}, Case{"gzip, deflate", "GZ", "gzip"}, Case{"gzip, br", "BR", "br"},
        Case{"br;q=0, gzip", "GZ", "gzip"}, Case{"identity", "WASM", ""}}) {
    const std::string wasm = get("/tessarune.0123abcd.wasm", c.acceptEncoding);
    EXPECT_EQ(status(wasm), 200);
    EXPECT_EQ(body(wasm), c.body) << c.acceptEncoding;
    EXPECT_EQ(header(wasm, "Content-Encoding"), c.coding) << c.acceptEncoding;
    EXPECT_EQ(header(wasm, "Content-Type"), "application/wasm");
    EXPECT_EQ(header(wasm, "Vary"), "Accept-Encoding");
    EXPECT_EQ(header(wasm, "Content-Length"), std::to_string(c.body.size()));
    EXPECT_EQ(header(wasm, "Cache-Control"), "public, max-age=31536000, immutable");
  }

  // Revalidation: the tag of what was sent answers 304 with no body; another representation's does not.
  const std::string tag = header(page, "ETag");
  ASSERT_FALSE(tag.empty());
  EXPECT_EQ(status(get("/", "", tag)), 304);
  EXPECT_EQ(body(get("/", "", tag)), "");
  const std::string gzTag = header(get("/tessarune.0123abcd.wasm", "gzip"), "ETag");
  EXPECT_EQ(status(get("/tessarune.0123abcd.wasm", "", gzTag)), 200);
  EXPECT_EQ(status(get("/tessarune.0123abcd.wasm", "gzip", gzTag)), 304);

  EXPECT_EQ(body(get("/", "", "", "HEAD")), "");
  EXPECT_EQ(header(get("/", "", "", "HEAD"), "Content-Length"), "19");
  EXPECT_EQ(status(get("/", "", "", "POST")), 405);
}

TEST(StaticFileNames, HashedNamesAndTypes) {
  EXPECT_TRUE(StaticFiles::hashedName("/a/tessarune.0123abcd.js"));
  EXPECT_TRUE(StaticFiles::hashedName("/common.89abcdef01.data"));
  EXPECT_FALSE(StaticFiles::hashedName("/index.html"));
  EXPECT_FALSE(StaticFiles::hashedName("/tessarune.js"));
  EXPECT_FALSE(StaticFiles::hashedName("/0123abcd.js"));   // the hash must not be the whole name
  EXPECT_FALSE(StaticFiles::hashedName("/x.0123abc.js"));  // seven digits
  EXPECT_EQ(StaticFiles::mimeType("/manifest.webmanifest"), "application/manifest+json");
  EXPECT_EQ(StaticFiles::mimeType("/x.DATA"), "application/octet-stream");
  EXPECT_EQ(StaticFiles::mimeType("/X.JS"), "text/javascript; charset=utf-8");
}

TEST(StaticFilesLoad, AMissingFolderIsAClearError) {
  testing::TempDir dir;
  EXPECT_THROW(StaticFiles::load(dir.path() / "absent"), std::runtime_error);
  write(dir.path() / "file", "x");
  EXPECT_THROW(StaticFiles::load(dir.path() / "file"), std::runtime_error);
}

// Through the real front: the page and the API on one port, scripts still answered as before.
TEST(StaticFilesServed, TheServerAnswersFilesBesideItsScripts) {
  testing::TempDir dir;
  write(dir.path() / "web" / "index.html", "hello page");
  ServerSettings settings = defaultSettings();
  settings.databaseUrl = "sqlite:" + (dir.path() / "s.db").string();
  settings.port = 0;
  settings.bankPath = testing::fixtureBankPath();
  settings.countriesPath = testing::fixtureCountriesPath();
  settings.clock = std::make_shared<ManualClock>(1784116800);
  settings.locator = std::make_shared<testing::TableLocator>(std::map<std::string, std::string>{});
  settings.threads = 1;
  settings.workers = 1;
  settings.webDir = dir.path() / "web";
  ServerInstance server(settings);
  std::thread serving([&] { server.serve(); });
  server.waitUntilServing();
  const std::string page =
      testing::rawExchange(server.port(), "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  const std::string api = testing::rawExchange(
      server.port(),
      "GET /zq_check_current.php?DEVICEID=a&CURRENTID=%2D1 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  const std::string missing =
      testing::rawExchange(server.port(), "GET /../s.db HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  server.stop();
  serving.join();
  EXPECT_EQ(status(page), 200) << page;
  EXPECT_EQ(body(page), "hello page");
  EXPECT_EQ(header(page, "Connection"), "close");
  EXPECT_EQ(status(api), 200);
  EXPECT_EQ(header(api, "Content-Type"), "text/plain; charset=utf-8");
  EXPECT_EQ(status(missing), 404);
  EXPECT_EQ(missing.find("SQLite"), std::string::npos);
}

TEST(StaticFilesSettings, WebFlagIsParsed) {
  auto parsed = parseCommandLine({"serve", "--db", "sqlite:/tmp/x", "--web", "/srv/web"});
  ASSERT_EQ(parsed.action, CommandLine::Action::kServe) << parsed.error;
  ASSERT_TRUE(parsed.settings.webDir);
  EXPECT_EQ(*parsed.settings.webDir, "/srv/web");
  EXPECT_EQ(parseCommandLine({"serve", "--web"}).action, CommandLine::Action::kError);
}

}  // namespace
}  // namespace tr::gameserver
