/*
 * Draws the developer's ImGui menu and finds the build lists and scenes it offers. The menu never
 * loads a scene itself: a click on a level or on Restart leaves a request in the state, which the
 * host carries out later. Every frame rebuilds the record of where entries and windows were drawn,
 * in pixels from the bottom-left, so presses can be aimed or kept from the game. The folder scan
 * is cached in the state by assets root, since drawing happens each frame.
 */
#include "engine/render/internal/DeveloperMenu.h"

#include <imgui.h>

#include <algorithm>
#include <filesystem>

#include "engine/core/Runtime.h"
#include "engine/platform/PrefsStore.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/internal/ProjectFiles.h"

namespace engine::gl {

namespace {

std::string StemOf(const std::string& path) { return std::filesystem::path(path).stem().string(); }
// "Scenes/Showcase/Punch.json" -> "Showcase/Punch".
std::string SceneNameOf(const std::string& path) {
    // A path outside Scenes comes back starting with "..", as "Other/X.json" becomes
    // "../Other/X.json"; the whole path is then used instead.
    std::filesystem::path p = std::filesystem::path(path).lexically_relative("Scenes");
    if (p.empty() || p.begin()->string() == "..") p = path;
    return p.replace_extension().generic_string();
}

// Screen pixels from the bottom-left, as the rest of the engine measures them.
Rect FlipRect(ImVec2 a, ImVec2 b, float screenHeight) { return Rect(a.x, screenHeight - b.y, b.x - a.x, b.y - a.y); }
// ImGui measures y downwards from the top. On a 960-pixel screen an item from y 10 to 30 becomes a
// rectangle at y 930 with height 20.
Rect LastItemRect(float screenHeight) { return FlipRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), screenHeight); }
Rect WindowRect(float screenHeight) {
    const ImVec2 a = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    return FlipRect(a, ImVec2(a.x + size.x, a.y + size.y), screenHeight);
}

// The disk is read only when the root differs from the last one, so files added while the same
// root is in use do not appear.
const std::vector<BuildListInfo>& ListsFor(DeveloperMenuState& s, const std::string& root) {
    if (s.listsRoot != root) {
        s.lists = FindBuildLists(root);
        s.otherScenes = FindOtherScenes(root, s.lists);
        s.listsRoot = root;
    }
    return s.lists;
}

void LevelSection(DeveloperMenuState& s, const Scene& active, const std::string& root, float screenHeight) {
    const auto& lists = ListsFor(s, root);
    // True when the active scene is in no list; the other-scenes section then starts open in place
    // of the current list.
    const bool outside = std::find(s.otherScenes.begin(), s.otherScenes.end(), active.path) != s.otherScenes.end();
    for (const BuildListInfo& list : lists) {
        const bool current = list.file == s.buildList;
        const std::string header = list.name + " (" + list.file + ")";
        // The list being played starts open, the others closed, so the menu stays short.
        const bool open = ImGui::CollapsingHeader(header.c_str(), current && !outside ? ImGuiTreeNodeFlags_DefaultOpen : 0);
        // Recorded before the closed case is skipped, so a scripted run can find a closed header
        // and press it open.
        s.entries["list:" + list.name] = LastItemRect(screenHeight);
        if (!open) continue;
        for (size_t i = 0; i < list.scenes.size(); ++i) {
            const std::string& path = list.scenes[i];
            // ImGui shows only the text before "##" but uses the whole label as the identity, so
            // the same scene at the same index in two lists stays two separate entries.
            const std::string label = std::to_string(i) + "  " + StemOf(path) + "##" + list.name;
            // The scene is highlighted only under the list being played, even if another list
            // holds it too.
            if (ImGui::Selectable(label.c_str(), current && active.path == path)) s.request = LevelRequest{list.file, path};
            s.entries[list.name + "/" + StemOf(path)] = LastItemRect(screenHeight);
        }
    }
    if (s.otherScenes.empty()) return;
    const bool open = ImGui::CollapsingHeader("other scenes (in no build list)", outside ? ImGuiTreeNodeFlags_DefaultOpen : 0);
    s.entries["list:other"] = LastItemRect(screenHeight);
    if (!open) return;
    // Opened on the list being played, as `zorvan play --scene` opens a scene outside it.
    for (const std::string& path : s.otherScenes) {
        const std::string name = SceneNameOf(path);
        if (ImGui::Selectable((name + "##other").c_str(), active.path == path)) s.request = LevelRequest{s.buildList, path};
        s.entries["other/" + name] = LastItemRect(screenHeight);
    }
}

// Prints each stored key with its integer value; the store is reached through a const pointer, so
// nothing here can change it.
void StoreSection(Runtime& rt) {
    const PrefsStore* store = rt.module<PrefsStore>();
    if (!store || store->values().empty()) {
        ImGui::TextDisabled("(empty)");
        return;
    }
    for (const auto& [key, value] : store->values()) ImGui::BulletText("%s = %d", key.c_str(), value);
}

}  // namespace

std::vector<BuildListInfo> FindBuildLists(const std::string& root) {
    std::vector<std::string> files;
    std::error_code ec;
    // With the error code given, a folder that cannot be opened yields no entries rather than an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(root, ec)) {
        const std::string name = entry.path().filename().string();
        // "build." and ".json" take 11 characters together, so a longer name has at least one
        // character between them. "build.json" itself has only 10 and is matched separately.
        if (name == "build.json" || (name.rfind("build.", 0) == 0 && name.size() > 11 && name.ends_with(".json"))) files.push_back(name);
    }
    // The puzzle's list first, then the others by name.
    std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
        // When exactly one of the two is "build.json", it sorts first; otherwise the names decide.
        if ((a == "build.json") != (b == "build.json")) return a == "build.json";
        return a < b;
    });
    std::vector<BuildListInfo> out;
    AssetDatabase assets(root);
    for (const std::string& f : files) {
        BuildListInfo info;
        info.file = f;
        // Cuts out the middle: "build.runner.json" has 17 characters, so 6 are taken from position
        // 6, giving "runner".
        info.name = f == "build.json" ? "puzzle" : f.substr(6, f.size() - 11);
        ContentErrors errors;
        // A list that fails to load is left out of the menu, and its errors go no further than
        // this loop.
        if (!LoadBuildList(assets, info.scenes, errors, f)) continue;
        out.push_back(std::move(info));
    }
    return out;
}

std::vector<std::string> FindOtherScenes(const std::string& root, const std::vector<BuildListInfo>& lists) {
    ContentErrors errors;
    std::vector<std::string> out;
    // A scene counts as listed when its path equals a list entry exactly. The path is moved out
    // only after that comparison.
    for (std::string& path : AssetDatabase(root).JsonFilesIn("Scenes", errors)) {
        const bool listed = std::any_of(lists.begin(), lists.end(), [&](const BuildListInfo& l) {
            return std::find(l.scenes.begin(), l.scenes.end(), path) != l.scenes.end();
        });
        if (!listed) out.push_back(std::move(path));
    }
    std::sort(out.begin(), out.end());
    return out;
}

void BuildDeveloperMenu(Runtime& rt, DeveloperMenuState& s, bool& overlay, Vector2 screen, const std::string& assetsRoot) {
    // Cleared before anything else, so a hidden menu leaves no rectangles behind that would still
    // cover the pointer.
    s.entries.clear();
    s.windows.clear();
    const float pad = std::max(4.0f, screen.y * 0.01f);
    const ImGuiWindowFlags fixed = ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse;
    if (!s.open) {
        if (!s.cornerButton) return;
        // Top-left: the levels keep their restart buttons top-right and their play button at the foot.
        ImGui::SetNextWindowPos(ImVec2(pad, pad), ImGuiCond_Always);
        ImGui::SetNextWindowBgAlpha(0.5f);
        const ImGuiWindowFlags corner = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                                        ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove;
        if (ImGui::Begin("##debug corner", nullptr, corner)) {
            // A press takes effect on the next call; this frame still finishes the corner window.
            if (ImGui::SmallButton("Debug")) s.open = true;
            s.entries["Debug"] = LastItemRect(screen.y);
            s.windows.push_back(WindowRect(screen.y));
        }
        // ImGui requires End after every Begin, even when Begin returned false, so it stands
        // outside the condition.
        ImGui::End();
        return;
    }

    // Position and size are set only when the window appears, so the user can move or resize it
    // afterwards. The corner button is pinned every frame instead.
    ImGui::SetNextWindowPos(ImVec2(pad, pad), ImGuiCond_Appearing);
    ImGui::SetNextWindowSize(ImVec2(screen.x - 2 * pad, screen.y * 0.82f), ImGuiCond_Appearing);
    bool keepOpen = true;
    if (ImGui::Begin("Debug menu", &keepOpen, fixed)) {
        s.windows.push_back(WindowRect(screen.y));
        const SceneLoader* loader = rt.module<SceneLoader>();
        // Without a scene loader an empty scene stands in: the name shows as "-" and Restart does
        // nothing.
        const Scene active = loader ? loader->ActiveScene() : Scene{};
        ImGui::Text("Scene: %s", active.name.empty() ? "-" : active.name.c_str());
        ImGui::SameLine();
        if (ImGui::Button("Restart") && !active.path.empty()) s.request = LevelRequest{s.buildList, active.path};
        s.entries["Restart"] = LastItemRect(screen.y);

        ImGui::Separator();
        ImGui::Text("Show");
        ImGui::Checkbox("Physics shapes", &s.showColliders);
        s.entries["Physics shapes"] = LastItemRect(screen.y);
        ImGui::SameLine();
        ImGui::Checkbox("Navigation mesh", &s.showNavMesh);
        s.entries["Navigation mesh"] = LastItemRect(screen.y);
        ImGui::SameLine();
        // Writes straight into the caller's switch, so the menu and the overlay cannot disagree.
        ImGui::Checkbox("Overlay", &overlay);
        s.entries["Overlay"] = LastItemRect(screen.y);
        ImGui::Checkbox("Slow motion", &s.slowMotion);
        s.entries["Slow motion"] = LastItemRect(screen.y);
        ImGui::SameLine();
        ImGui::SetNextItemWidth(screen.x * 0.35f);
        // The slider covers a twentieth of normal speed up to full speed; its label is hidden by
        // the "##".
        ImGui::SliderFloat("##slow motion factor", &s.slowMotionFactor, 0.05f, 1.0f, "%.2fx");

        ImGui::Separator();
        ImGui::Text("Jump to a level");
        LevelSection(s, active, assetsRoot, screen.y);

        ImGui::Separator();
        ImGui::Text("Store (read-only)");
        StoreSection(rt);
    }
    ImGui::End();
    // ImGui clears the flag when the window's close button is pressed; the corner button, if
    // enabled, is drawn from the next call.
    if (!keepOpen) s.open = false;
}

}  // namespace engine::gl
