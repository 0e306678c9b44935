/*
 * Builds a runtime over the shipped assets, with a data folder named from the process id and a
 * counter, and puts parsed input into its asset database. A failed load throws from the
 * constructor, so no world exists without a runtime.
 */
#include "tests/fuzz/FuzzWorld.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "Scripts/GameTypes.h"
#include "engine/host/Host.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/internal/JsonFile.h"

namespace zorvan::fuzz {

namespace {
int worlds = 0;  // a folder per world, so worlds made one after the other never share a store
}

FuzzWorld::FuzzWorld() {
    RegisterGameTypes();
    dataDir_ = (std::filesystem::temp_directory_path() /
                ("zorvan-fuzz-" + std::to_string(::getpid()) + "-" + std::to_string(worlds++)))
                   .string();
    engine::HostOptions o;
    o.assetsDir = std::string(ZORVAN_SOURCE_DIR) + "/Assets";
    o.dataDir = dataDir_;
    engine::ContentErrors errors;
    runtime_ = engine::CreateRuntime(o, errors);
    if (!runtime_) throw std::runtime_error("the shipped assets do not load:\n" + engine::FormatErrors(errors));
}

FuzzWorld::~FuzzWorld() {
    // The runtime goes before its folder is deleted; the error code overload keeps a failed
    // removal from throwing out of the destructor.
    runtime_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
}

bool FuzzWorld::Put(const std::string& relative, const uint8_t* data, size_t size) {
    engine::ContentErrors errors;
    // Pointer and length build the text, so zero bytes inside the input are kept.
    auto doc = engine::ParseJsonText(std::string(reinterpret_cast<const char*>(data), size), relative, errors);
    if (!doc) return false;
    runtime_->module<engine::AssetDatabase>()->Put(relative, std::move(*doc));
    return true;
}

}  // namespace zorvan::fuzz
