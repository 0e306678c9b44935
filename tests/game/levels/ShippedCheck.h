#pragma once
// `zorvan check` on a shipped level with one fault added: the level is written beside a copy of
// the shipped templates, materials, animators and sounds, read as the check reads it and loaded.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/SceneReader.h"

namespace zorvan::test {

// Writes the shipped settings, templates, materials, animators and sounds into `folder`, and
// `scene` as its Scenes/Level.json.
void WriteBesideShipped(const std::string& folder, const nlohmann::json& scene);

// The check's findings for the folder's Scenes/Level.json, and whether a plain load accepts it.
engine::ContentErrors CheckLevelIn(const std::string& folder, bool& loads);

// The check's findings for `scene`, and whether a plain load accepts it.
engine::ContentErrors CheckBesideShipped(const nlohmann::json& scene, bool& loads);

struct FaultCase {
    const char* name;
    nlohmann::json object;  // added as the scene's last object
    const char* says;       // part of the one warning expected at it
};

// The level itself checks clean; with each case's object added it still loads and the check
// gives exactly one warning, at that object.
void ExpectOneWarningAtEachFault(const std::string& level, const std::vector<FaultCase>& cases);

}  // namespace zorvan::test
