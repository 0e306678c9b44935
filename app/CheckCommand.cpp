/*
 * Loads the project's content without playing it and prints each distinct fault once. Creating the
 * runtime, reading scenes, reading templates and checking animator files all feed one error list,
 * which is turned into lines and counted at the end. The exit code is 0 when that list is empty
 * and 1 otherwise, even if it holds nothing but warnings.
 */
#include <cstdio>

#include "Scripts/GameTypes.h"
#include "app/Commands.h"
#include "app/ScratchData.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/host/Host.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/SceneReader.h"

namespace zorvan::app {

using namespace engine;

int CheckCommand(const CommonOptions& o) {
    RegisterGameTypes();
    HostOptions ho;
    ho.assetsDir = o.assetsDir;
    ho.buildList = BuildListFile(o.build);
    ScratchData scratch("check");  // checking never touches real progress; checks may run side by side
    ho.dataDir = scratch.path;
    ContentErrors errors;
    auto rt = CreateRuntime(ho, errors);
    // With 3 scenes, 4 templates and 5 animator files the total becomes 2 + 3 + 4 + 5 = 14.
    size_t files = 2;
    if (rt) {
        auto& assets = *rt->module<AssetDatabase>();
        SceneReader reader(assets, rt->settings());
        reader.thorough = true;
        World& world = rt->world();
        for (const std::string& scene : assets.JsonFilesIn("Scenes", errors)) {
            ++files;
            // Each scene is read into a scene of its own and destroyed before the next, so their
            // objects never exist side by side.
            int staging = world.CreateScene("check", scene, -1, false);
            std::vector<GameObject*> roots;
            reader.ReadScene(scene, staging, roots, errors);
            world.DestroyScene(staging);
        }
        for (const std::string& t : assets.JsonFilesIn("Prefabs", errors)) {
            ++files;
            ContentErrors mine;
            if (GameObject* root = reader.ReadTemplate(t, World::kStaging, mine)) world.DestroyNow(root);
            // The faults are added whether or not a root came back, so a template that loads with
            // warnings is still reported.
            errors.insert(errors.end(), mine.begin(), mine.end());
        }
        size_t animatorFiles = 0;
        ContentErrors anim = CheckAnimatorAssets(assets, &animatorFiles);
        files += animatorFiles;
        errors.insert(errors.end(), anim.begin(), anim.end());
    }
    // A template read by several scenes reports its faults once.
    std::vector<std::string> seen;
    size_t count = 0, warned = 0;
    for (auto& e : errors) {
        std::string line = e.ToString();
        if (std::find(seen.begin(), seen.end(), line) != seen.end()) continue;
        seen.push_back(line);
        std::printf("%s\n", line.c_str());
        ++count;
        // The flag adds 1 or 0, so warnings are part of count: two errors and one warning print "3
        // problems (1 warning)".
        warned += e.warning;
    }
    if (count == 0) {
        std::printf("check: %zu files, no problems\n", files);
        return 0;
    }
    // Warnings load and play, but the shipped content is kept free of them too.
    std::printf("check: %zu problem%s", count, count == 1 ? "" : "s");
    if (warned > 0) std::printf(" (%zu warning%s)", warned, warned == 1 ? "" : "s");
    std::printf("\n");
    return 1;
}

}  // namespace zorvan::app
