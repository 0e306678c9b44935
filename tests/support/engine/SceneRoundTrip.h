/*
 * Compares two JSON values recursively, stopping at the first difference and naming its
 * slash-separated path, and reads a scene file into a fresh staging scene. The comparison accepts
 * small numeric drift, while strings, booleans and key names must match exactly.
 */
#pragma once
// Reading a scene into a staging scene and comparing written scene files, for writer tests.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/ContentError.h"
#include "engine/scene/SceneReader.h"

namespace zorvan::test {

// Equal up to float noise: Euler angles go through quaternions and back.
inline ::testing::AssertionResult SameJson(const nlohmann::json& a, const nlohmann::json& b, const std::string& path = "") {
    // Must come before the type check: JSON keeps integers and floats as different types, yet 1
    // and 1.0 should match.
    if (a.is_number() && b.is_number()) {
        const double x = a.get<double>(), y = b.get<double>();
        // The tolerance is absolute up to magnitude 1 and relative to x beyond it: x = 0.5 allows
        // 0.001, x = 200 allows 0.2.
        if (std::fabs(x - y) <= 1e-3 * std::max(1.0, std::fabs(x))) return ::testing::AssertionSuccess();
        // 0 and 360 degrees are the same angle.
        if (std::fabs(std::fabs(x - y) - 360.0) < 1e-3) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << path << ": " << x << " vs " << y;
    }
    if (a.type() != b.type()) return ::testing::AssertionFailure() << path << ": " << a.dump() << " vs " << b.dump();
    if (a.is_array()) {
        if (a.size() != b.size()) return ::testing::AssertionFailure() << path << ": " << a.size() << " items vs " << b.size();
        for (size_t i = 0; i < a.size(); ++i)
            if (auto r = SameJson(a[i], b[i], path + "/" + std::to_string(i)); !r) return r;
        return ::testing::AssertionSuccess();
    }
    if (a.is_object()) {
        // With equal sizes, finding each key of a in b proves the key sets are the same, so b
        // needs no pass of its own.
        if (a.size() != b.size()) return ::testing::AssertionFailure() << path << ": keys differ: " << a.dump().substr(0, 200);
        for (auto& [k, v] : a.items()) {
            if (!b.contains(k)) return ::testing::AssertionFailure() << path << ": no key " << k;
            if (auto r = SameJson(v, b[k], path + "/" + k); !r) return r;
        }
        return ::testing::AssertionSuccess();
    }
    return a == b ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << path << ": " << a.dump() << " vs " << b.dump();
}

struct Staged {
    std::vector<engine::GameObject*> roots;
    engine::ContentErrors errors;
    bool ok = false;
};

// Unlike CheckScene, this leaves the staging scene in the runtime's world, so the caller can go on
// using the roots while rt lives.
inline Staged Read(engine::Runtime& rt, const std::string& scene) {
    Staged s;
    int staging = rt.world().CreateScene("writer", scene, -1, false);
    engine::SceneReader reader(*rt.module<engine::AssetDatabase>(), rt.settings());
    s.ok = reader.ReadScene(scene, staging, s.roots, s.errors);
    return s;
}

}  // namespace zorvan::test
