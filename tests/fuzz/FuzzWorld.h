#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace zorvan::fuzz {

// A headless runtime over the shipped assets with the game's types, its store in a folder of its
// own. Each fuzz input is a content file: it is parsed and put into the asset database under
// `relative`, as if it had been read from there.
class FuzzWorld {
public:
    FuzzWorld();
    ~FuzzWorld();
    engine::Runtime& rt() { return *runtime_; }
    // False when the text is not a JSON document the reader accepts (already a content error).
    bool Put(const std::string& relative, const uint8_t* data, size_t size);

private:
    std::string dataDir_;
    std::unique_ptr<engine::Runtime> runtime_;
};

}  // namespace zorvan::fuzz
