/*
 * Turns JSON text into a new, unstarted scene, passing the file name on for load errors.
 */
#include "tests/support/SceneFixture.h"

#include "platform/core/Json.h"
#include "platform/scene/SceneFile.h"

namespace aloft::test {

Scene& SceneFixture::LoadText(const std::string& text, const std::string& file) {
    Scene& s = engine.NewScene();
    LoadSceneJson(s, ParseJsonText(text, file), file);
    return s;
}

}  // namespace aloft::test
