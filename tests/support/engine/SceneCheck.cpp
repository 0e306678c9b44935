/*
 * Reads a scene file into a temporary staging scene with the reader's thorough flag set, then
 * destroys that scene and returns what the reader collected.
 */
#include "tests/support/engine/SceneCheck.h"

#include <vector>

#include "engine/scene/AssetDatabase.h"
#include "engine/scene/SceneReader.h"

namespace zorvan::test {

engine::ContentErrors CheckScene(TestWorld& w, const std::string& scenePath) {
    engine::SceneReader reader(*w.rt().module<engine::AssetDatabase>(), w.rt().settings());
    reader.thorough = true;
    const int staging = w.rt().world().CreateScene("check", scenePath, -1, false);
    std::vector<engine::GameObject*> roots;
    engine::ContentErrors found;
    reader.ReadScene(scenePath, staging, roots, found);
    // Runs whether or not the read succeeded, since ReadScene's result is ignored.
    w.rt().world().DestroyScene(staging);
    return found;
}

}  // namespace zorvan::test
