#include "scenes/screens/scene_context.hpp"

#include "shell/stdreq.hpp"

namespace tr::scenes {

SceneContext sceneContext(platform::Runtime& runtime) {
  const shell::StdReq req = shell::stdReq();
  return SceneContext{runtime, req.constants, req.settings, req.globals, req.dbug};
}

}  // namespace tr::scenes
