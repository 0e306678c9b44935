#pragma once
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace zorvan::app {

// A fresh store folder for one command, removed when it ends: runs and playthroughs without --data
// never read or write the player's real progress.
struct ScratchData {
    std::string path;
    explicit ScratchData(const std::string& purpose) {
        namespace fs = std::filesystem;
        path = (fs::temp_directory_path() / ("zorvan-" + purpose + "-" + std::to_string(::getpid()))).string();
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~ScratchData() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    ScratchData(const ScratchData&) = delete;
    ScratchData& operator=(const ScratchData&) = delete;
};

}  // namespace zorvan::app
