#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include <unistd.h>

#include "Scripts/GameTypes.h"
#include "app/Commands.h"
#include "app/ScratchData.h"
#include "engine/host/Host.h"
#include "engine/scene/SceneSchema.h"

namespace zorvan::app {

using namespace engine;

namespace {
bool HoldsAlready(const std::string& path, const std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream held;
    held << in.rdbuf();
    return held.str() == text;
}

// Every build runs this: a file that is already right keeps its time, and a new one is written
// beside and renamed into place, since builds in several folders write the same files and a
// reader must never see half of one.
bool WriteText(const std::string& path, const std::string& text) {
    if (HoldsAlready(path, text)) return true;
    const std::string partial = path + ".partial-" + std::to_string(::getpid());
    std::ofstream out(partial, std::ios::binary);
    out << text;
    out.close();
    std::error_code ec;
    if (out) std::filesystem::rename(partial, path, ec);
    if (!out || ec) {
        std::filesystem::remove(partial, ec);
        std::fprintf(stderr, "zorvan: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}
}  // namespace

int SchemaCommand(const SchemaOptions& o) {
    RegisterGameTypes();
    HostOptions ho;
    ho.assetsDir = o.common.assetsDir;
    ho.buildList = BuildListFile(o.common.build);
    ScratchData scratch("schema");  // never the player's progress; builds may run it side by side
    ho.dataDir = scratch.path;
    ContentErrors errors;
    auto rt = CreateRuntime(ho, errors);  // the project's tags and layers, and every type registered
    if (!rt) {
        std::fputs(FormatErrors(errors).c_str(), stderr);
        return 2;
    }
    const std::string schema = SceneFileSchema(rt->settings()).dump(2) + "\n";
    bool ok = true;
    if (!o.reference.empty()) ok = WriteText(o.reference, ComponentReference()) && ok;
    if (!o.out.empty()) {
        ok = WriteText(o.out, schema) && ok;
    } else if (o.reference.empty()) {
        std::fputs(schema.c_str(), stdout);
    }
    return ok ? 0 : 2;
}

}  // namespace zorvan::app
