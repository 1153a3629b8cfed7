// The driver end to end: a real headless Runtime, a small demo scene, a real HTTP server on
// 127.0.0.1, and the trace the script produces.
#include "app/driver.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/runtime.hpp"

namespace tr::app {
namespace {

using namespace tr::platform;

// A text object as the driver sees one: a group reporting the text it shows.
class Label : public Group {
 public:
  explicit Label(std::string t) : text(std::move(t)) {}
  std::optional<std::string> textContent() const override { return text; }
  std::string text;
};

// One rectangle that counts taps into a label, and a timer that says when 500 ms have passed.
class DemoScene : public Scene {
 public:
  explicit DemoScene(Runtime& rt) : rt_(rt) {}
  void create(Group& view, const nlohmann::json&) override {
    auto label = std::make_shared<Label>("TAPS 0");
    label->x = 100;
    label->y = 20;
    label->add<RectShape>(40, 10);
    view.insert(label);
    auto button = view.add<RectShape>(50, 50);
    button->x = 60;
    button->y = 100;
    button->fill = {1, 0, 0, 1};
    button->name = "button";
    button->onTap = [this, label](const TapEvent&) {
      label->text = "TAPS " + std::to_string(++taps_);
      return true;
    };
    rt_.timers().performWithDelay(500, [this] { rt_.events().post({"halfSecond", {}}); });
  }

 private:
  Runtime& rt_;
  int taps_ = 0;
};

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("driver_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    RuntimeOptions o;
    o.clock = Clock::makeVirtual(1784071800);
    o.area = letterbox(320, 480, 320, 480);
    o.documentsDir = dir_.string();
    o.assetsDir = dir_.string();
    o.renderEveryFrame = false;
    rt_ = makeHeadlessRuntime(std::move(o), makeHttp());
    driver_ = std::make_unique<Driver>(*rt_, out_);
    driver_->attachTrace();
    rt_->events().listen("halfSecond", [this](const AppEvent&) { driver_->trace("half a second"); });
    rt_->scenes().registerScene("sceneDemo", std::make_shared<DemoScene>(*rt_));
  }
  void TearDown() override {
    driver_.reset();
    rt_.reset();
    std::filesystem::remove_all(dir_);
  }
  std::vector<std::string> lines() {
    std::vector<std::string> v;
    std::istringstream in(out_.str());
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
  }
  bool has(const std::string& line) {
    for (const auto& l : lines())
      if (l == line) return true;
    return false;
  }

  std::filesystem::path dir_;
  std::ostringstream out_;
  std::unique_ptr<Runtime> rt_;
  std::unique_ptr<Driver> driver_;
};

TEST_F(DriverTest, ScriptDrivesScenesTapsTimeAndTexts) {
  rt_->scenes().gotoScene("sceneDemo");
  std::istringstream script(
      "scene\n"
      "texts\n"
      "tap 60 100\n"
      "tap 300 400\n"
      "advance 499\n"
      "advance 1\n"
      "texts\n"
      "# a comment\n"
      "bogus 1 2\n"
      "advance soon\n"
      "touch sideways 1 2\n"
      "quit\n"
      "scene\n");
  driver_->runScript(script);
  EXPECT_TRUE(has("0 scene sceneDemo")) << out_.str();
  EXPECT_TRUE(has("0 scene sceneDemo overlay none")) << out_.str();
  EXPECT_TRUE(has("0 text 100.0 20.0 TAPS 0")) << out_.str();
  EXPECT_TRUE(has("500 half a second")) << out_.str();           // the timer fires at its exact time
  EXPECT_TRUE(has("500 text 100.0 20.0 TAPS 1")) << out_.str();  // the tap hit, the miss did not
  EXPECT_TRUE(has("500 error unknown command: bogus")) << out_.str();
  EXPECT_TRUE(has("500 error advance: expected milliseconds (0 to 1e9)")) << out_.str();
  EXPECT_TRUE(has("500 error touch: unknown phase sideways")) << out_.str();
  EXPECT_EQ(lines().back(), "500 quit");  // nothing after quit runs
}

TEST_F(DriverTest, DumpAndScreenshotShowTheTree) {
  rt_->scenes().gotoScene("sceneDemo");
  const auto png = (dir_ / "shot.png").string();
  driver_->run("dump");
  driver_->run("screenshot " + png);
  driver_->run("screenshot /nonexistent-folder/x.png");
  const std::string out = out_.str();
  EXPECT_NE(out.find("\"kind\":\"rect\""), std::string::npos) << out;
  EXPECT_NE(out.find("\"name\":\"button\""), std::string::npos) << out;
  EXPECT_NE(out.find("\"kind\":\"text\",\"text\":\"TAPS 0\""), std::string::npos) << out;
  EXPECT_TRUE(has("0 screenshot " + png)) << out;
  EXPECT_GT(std::filesystem::file_size(png), 100u);
  EXPECT_NE(out.find("0 error screenshot:"), std::string::npos) << out;
}

TEST_F(DriverTest, RequestsAndTheirCompletionsAreTraced) {
  httplib::Server server;
  server.Post("/zq_check_current.php", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("OK###{\"status\":2}###OK", "text/plain");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { server.listen_after_bind(); });
  const std::string url =
      "http://127.0.0.1:" + std::to_string(port) + "/zq_check_current.php?DEVICEID=d&CURRENTID=%2D1";
  std::string body;
  rt_->http().request("POST", url, 15000, [&](const HttpResult& r) { body = r.response; });
  driver_->run("settle 5000");
  driver_.reset();
  rt_.reset();  // closes the kept-alive connection, so the server stops at once
  server.stop();
  thread.join();
  EXPECT_TRUE(has("0 request 1 POST " + url)) << out_.str();
  EXPECT_TRUE(has("0 response 1 200 22 bytes")) << out_.str();
  EXPECT_EQ(body, "OK###{\"status\":2}###OK");
}

}  // namespace
}  // namespace tr::app
