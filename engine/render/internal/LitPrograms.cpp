/*
 * Turns a feature set into a shader variant by putting #define lines before one shared fragment
 * text. LitFeatures::Key picks the slot for both the program and its last served frame; lit with
 * points and specular, for example, is 1 + 4 + 16 = 21.
 */
#include "engine/render/internal/LitPrograms.h"

#include "engine/render/internal/Shaders.h"

namespace engine::gl {

namespace {

std::string FragmentSource(const LitFeatures& f) {
    auto flag = [](const char* name, bool on) { return std::string("#define ") + name + (on ? " 1\n" : " 0\n"); };
    // #version has to come first in GLSL. Masking with `lit` mirrors Key(), so sets that share a
    // slot also share their source.
    return std::string("#version 330 core\n") + flag("LIT", f.lit) + flag("SHADOWS", f.lit && f.shadows) +
           flag("POINTS", f.lit && f.points) + flag("PROGRESS", f.progress) + flag("SPECULAR", f.lit && f.specular) + shaders::kLitFragment;
}

}  // namespace

bool LitPrograms::Init(std::string& error) {
    LitFeatures all;
    all.shadows = all.points = all.progress = all.specular = true;
    return Get(all, error) != nullptr;
}

GlProgram* LitPrograms::Get(const LitFeatures& f, std::string& error) {
    auto& slot = programs_[static_cast<size_t>(f.Key())];
    if (!slot) {
        auto p = std::make_unique<GlProgram>();
        // A failed build leaves the slot empty, so the next call compiles again.
        if (!p->Build(shaders::kLitVertex, FragmentSource(f).c_str(), error)) return nullptr;
        slot = std::move(p);
    }
    return slot.get();
}

bool LitPrograms::NeedsFrame(const LitFeatures& f, uint64_t frame) {
    // Slots start at 0, so frame numbers must start above 0 to be seen as new.
    uint64_t& served = servedFrame_[static_cast<size_t>(f.Key())];
    if (served == frame) return false;
    served = frame;
    return true;
}

}  // namespace engine::gl
