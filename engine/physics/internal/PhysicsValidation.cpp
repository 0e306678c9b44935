// Load-time checks of physics content: sizes, masses and joints that cannot be simulated, and
// (as warnings) dynamic bodies that start inside another collider.
#include "engine/physics/internal/PhysicsSetup.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/internal/PhysicsShapes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/SceneReader.h"

namespace engine {

namespace {

std::string Num(float f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", f);
    return buf;
}

std::string Vec(Vector3 v) { return "[" + Num(v.x) + ", " + Num(v.y) + ", " + Num(v.z) + "]"; }

// The JSON node of a path inside a file the asset database has read, or null.
const nlohmann::json* NodeAt(const std::string& file, const std::string& path) {
    Runtime* rt = Runtime::currentOrNull();
    AssetDatabase* assets = rt ? rt->module<AssetDatabase>() : nullptr;
    if (!assets || file.empty()) return nullptr;
    ContentErrors ignored;
    const nlohmann::json* doc = assets->LoadJson(file, ignored);
    if (!doc) return nullptr;
    try {
        const nlohmann::json::json_pointer ptr(path.empty() || path == "/" ? "" : path);
        if (!doc->contains(ptr)) return nullptr;
        return &doc->at(ptr);
    } catch (const nlohmann::json::exception&) {
        return nullptr;
    }
}

// Points the error at the component's field where the file says it: the object's own
// component list, or a template placement's override of that component.
void Refine(ContentError& e, int jsonIndex, const std::string& type, const std::string& field) {
    const nlohmann::json* node = NodeAt(e.file, e.path);
    if (!node || !node->is_object()) return;
    if (node->contains("components") && (*node)["components"].is_array()) {
        const auto& comps = (*node)["components"];
        if (jsonIndex >= 0 && static_cast<size_t>(jsonIndex) < comps.size() && comps[static_cast<size_t>(jsonIndex)].is_object() &&
            comps[static_cast<size_t>(jsonIndex)].value("type", "") == type) {
            e.path += "/components/" + std::to_string(jsonIndex);
            if (!field.empty() && comps[static_cast<size_t>(jsonIndex)].contains(field)) e.path += "/" + field;
        }
        return;
    }
    if (node->contains("overrides") && (*node)["overrides"].is_array()) {
        const auto& list = (*node)["overrides"];
        for (size_t i = 0; i < list.size(); ++i) {
            const auto& o = list[i];
            if (!o.is_object() || o.value("component", "") != type) continue;
            if (o.contains("path") && o["path"].is_string() && !o["path"].get<std::string>().empty()) continue;
            if (!field.empty() && o.contains("fields") && o["fields"].is_object() && o["fields"].contains(field)) {
                e.path += "/overrides/" + std::to_string(i) + "/fields/" + field;
                return;
            }
        }
    }
}

struct Checker {
    SceneCheckContext& ctx;

    void Report(const GameObject* go, int componentIndex, const std::string& type, const std::string& field, const std::string& message) {
        ContentError e = ctx.errorAt(go, type + " on \"" + go->name + "\": " + message);
        // The Transform comes first on every object, so file index = component index - 1.
        Refine(e, componentIndex - 1, type, field);
        ctx.errors.push_back(std::move(e));
    }

    void Check(const GameObject* go) {
        const bool hasBody = go->GetComponent<Rigidbody>() != nullptr;
        const auto& comps = go->components();
        for (size_t k = 0; k < comps.size(); ++k) {
            const Component* c = comps[k].get();
            const int i = static_cast<int>(k);
            if (auto* box = dynamic_cast<const BoxCollider*>(c)) {
                Vector3 s = box->size();
                if (!(s.x > 0 && s.y > 0 && s.z > 0)) Report(go, i, "BoxCollider", "size", "size must be greater than zero on every axis, found " + Vec(s));
            } else if (auto* sphere = dynamic_cast<const SphereCollider*>(c)) {
                if (!(sphere->radius() > 0)) Report(go, i, "SphereCollider", "radius", "radius must be greater than zero, found " + Num(sphere->radius()));
            } else if (auto* cap = dynamic_cast<const CapsuleCollider*>(c)) {
                if (!(cap->radius() > 0)) Report(go, i, "CapsuleCollider", "radius", "radius must be greater than zero, found " + Num(cap->radius()));
                if (!(cap->height() > 0)) Report(go, i, "CapsuleCollider", "height", "height must be greater than zero, found " + Num(cap->height()));
                if (cap->direction() < 0 || cap->direction() > 2)
                    Report(go, i, "CapsuleCollider", "direction", "direction must be 0 (x), 1 (y) or 2 (z), found " + std::to_string(cap->direction()));
            } else if (auto* mesh = dynamic_cast<const MeshCollider*>(c)) {
                std::vector<Vector3> v;
                std::vector<int> t;
                std::string problem;
                if (!MeshColliderTriangles(*mesh, v, t, &problem))
                    Report(go, i, "MeshCollider", mesh->vertices.empty() && mesh->triangles.empty() ? "primitive" : "triangles", problem);
            } else if (auto* rb = dynamic_cast<const Rigidbody*>(c)) {
                if (!(rb->mass() > 0) && !rb->isKinematic())
                    Report(go, i, "Rigidbody", "mass", "mass must be greater than zero unless the body is kinematic, found " + Num(rb->mass()));
            } else if (dynamic_cast<const Joint*>(c)) {
                const std::string type = dynamic_cast<const FixedJoint*>(c) ? "FixedJoint" : "ConfigurableJoint";
                if (!hasBody) Report(go, i, type, "", "a joint needs a Rigidbody on the same object");
            }
        }
        for (Transform* child : go->transform()->children()) Check(child->gameObject());
    }
};

// Deeper than this counts as starting inside: a body set down on a surface touches it at 0.
constexpr float kStartingOverlap = 0.01f;

// Whether the object would be in the world once its scene is live (the scene is not live yet).
bool ActiveInScene(const GameObject* go) {
    for (const Transform* t = go->transform(); t; t = t->parent())
        if (!t->gameObject()->activeSelf()) return false;
    return true;
}

// "Parent/Child" from the scene's root: several placements of one template share names.
std::string PathName(const GameObject* go) {
    std::string name = go->name;
    for (const Transform* t = go->transform()->parent(); t; t = t->parent()) name = t->gameObject()->name + "/" + name;
    return name;
}

// A body placed from a template is reported where the scene places it: the overlap is the scene's.
ContentError AtPlacement(SceneCheckContext& ctx, const GameObject* go, const std::string& message) {
    const Transform* root = go->transform();
    while (root->parent()) root = root->parent();
    const std::string sceneFile = ctx.errorAt(root->gameObject(), "").file;
    for (const Transform* t = go->transform(); t; t = t->parent()) {
        ContentError e = ctx.errorAt(t->gameObject(), message);
        if (e.file == sceneFile) return e;
    }
    return ctx.errorAt(go, message);
}

struct Solid {
    const Collider* collider = nullptr;
    const Rigidbody* body = nullptr;  // the nearest body up the hierarchy; none: static
    // A kinematic body counts: game code may release it (a hazard frozen while the level is planned).
    bool moves() const { return body != nullptr; }
    int layer = 0;
    std::unique_ptr<btTriangleMesh> mesh;
    std::unique_ptr<btCollisionShape> shape;
    btCollisionObject object;
};

struct DeepestContact final : btCollisionWorld::ContactResultCallback {
    float deepest = 0.0f;  // the most negative distance seen
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int, const btCollisionObjectWrapper*, int,
                             int) override {
        deepest = std::min(deepest, static_cast<float>(cp.getDistance()));
        return 0;
    }
};

// The simulation pushes such a body out at its first free step: a visible jump.
void WarnStartingOverlaps(SceneCheckContext& ctx) {
    if (!ctx.thorough || !ctx.wholeScene) return;
    const ProjectSettings& settings = Runtime::current().settings();
    std::vector<std::unique_ptr<Solid>> solids;
    ctx.ForEachObject([&](GameObject* go) {
        if (!ActiveInScene(go)) return;
        for (auto& comp : go->components()) {
            auto* c = dynamic_cast<const Collider*>(comp.get());
            if (!c || !c->enabled() || c->isTrigger()) continue;
            auto s = std::make_unique<Solid>();
            s->collider = c;
            s->body = go->GetComponentInParent<Rigidbody>(true);
            s->layer = go->layer();
            s->shape = BuildShape(*c, go->transform()->lossyScale(), s->mesh, nullptr);
            if (!s->shape) continue;  // a faulty shape is reported by the checks above
            s->object.setCollisionShape(s->shape.get());
            s->object.setWorldTransform(ToBt(ColliderWorldPose(*c)));
            solids.push_back(std::move(s));
        }
    });
    if (solids.empty()) return;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &config);
    for (size_t i = 0; i < solids.size(); ++i) {
        for (size_t j = i + 1; j < solids.size(); ++j) {
            Solid& a = *solids[i];
            Solid& b = *solids[j];
            if (!a.moves() && !b.moves()) continue;
            if (a.body && a.body == b.body) continue;
            if (!(settings.layerCollisionMask[static_cast<size_t>(a.layer)] >> b.layer & 1u)) continue;
            btVector3 aMin, aMax, bMin, bMax;
            a.shape->getAabb(a.object.getWorldTransform(), aMin, aMax);
            b.shape->getAabb(b.object.getWorldTransform(), bMin, bMax);
            if (!TestAabbAgainstAabb2(aMin, aMax, bMin, bMax)) continue;
            DeepestContact contact;
            world.contactPairTest(&a.object, &b.object, contact);
            if (contact.deepest > -kStartingOverlap) continue;
            const Solid& moving = a.moves() ? a : b;
            const Solid& other = a.moves() ? b : a;
            ctx.Warn(AtPlacement(ctx, moving.body->gameObject(),
                                 "the body \"" + PathName(moving.body->gameObject()) + "\" starts inside \"" +
                                     PathName(other.collider->gameObject()) + "\" (" + Num(-contact.deepest) +
                                     " deep); the simulation pushes it out when it starts"));
        }
    }
}

}  // namespace

void ValidatePhysics(SceneCheckContext& ctx) {
    Checker checker{ctx};
    for (const GameObject* root : ctx.roots) checker.Check(root);
    WarnStartingOverlaps(ctx);
}

}  // namespace engine
