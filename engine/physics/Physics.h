/*
 * Gives game code static access to physics queries, collision filters and global settings without
 * naming a world. Queries take a layer mask and a trigger rule, both with defaults, and return
 * plain results or RaycastHit records.
 */
#pragma once
#include <limits>
#include <vector>

#include "engine/core/LayerMask.h"
#include "engine/core/math/Ray.h"
#include "engine/core/math/Vector3.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

// Engine-vocabulary facade over the current runtime's physics world.
struct Physics {
    // The default query distance, meaning no limit given by the caller.
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // The hit pointer is optional; leave it null when only the yes or no matters.
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit = nullptr, float maxDistance = kInfinity,
                        int layerMask = LayerMask::DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, RaycastHit* hit = nullptr, float maxDistance = kInfinity,
                        int layerMask = LayerMask::DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every hit along the ray, nearest first.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity,
                                              int layerMask = LayerMask::DefaultRaycastLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // The default mask here is Everything, while CheckSphere defaults to DefaultRaycastLayers.
    // With default arguments the two can therefore disagree about the same sphere. The returned
    // pointers are not owned by the caller.
    static std::vector<Collider*> OverlapSphere(Vector3 center, float radius, int layerMask = LayerMask::Everything,
                                                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool CheckSphere(Vector3 center, float radius, int layerMask = LayerMask::DefaultRaycastLayers,
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Pass false as the last argument to let the two layers collide again.
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    // Works on one pair of colliders, whatever their layers.
    static void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);
    static bool GetIgnoreCollision(Collider* a, Collider* b);

    static Vector3 gravity();
    static void set_gravity(Vector3 g);
    // Whether queries with UseGlobal hit triggers; true by default.
    static bool queriesHitTriggers();
    // Concerns queries that pass UseGlobal; Ignore and Collide state their own choice.
    static void set_queriesHitTriggers(bool hit);
    // Pushes changed transforms into the simulation now (it also happens before every step).
    static void SyncTransforms();
};

}  // namespace engine
