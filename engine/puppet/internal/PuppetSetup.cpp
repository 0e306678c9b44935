/*
 * Connects the puppet components to the engine: it registers their types, adds the system module
 * to a runtime and checks loaded scenes. The checks walk over each object and append located
 * errors to the context without changing the scene, so one pass can report several problems at
 * once. Rigs are checked against the same bone names that PuppetRig::Build looks for.
 */
#include "engine/puppet/internal/PuppetSetup.h"

#include <functional>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Joint.h"
#include "engine/puppet/MuscleHitReceiver.h"
#include "engine/puppet/Puppet.h"
#include "engine/puppet/PuppetBehaviour.h"
#include "engine/puppet/internal/PuppetRig.h"
#include "engine/puppet/internal/PuppetSystem.h"
#include "engine/scene/SceneReader.h"

namespace engine {

namespace {

// Has to match the search in PuppetRig.cpp, or a skeleton could pass here and still fail to build.
Transform* FindDeep(Transform* root, const std::string& name) {
    if (root->gameObject()->name == name) return root;
    for (Transform* c : root->children())
        if (Transform* t = FindDeep(c, name)) return t;
    return nullptr;
}

// The search starts at the object itself and climbs to the root, so the nearest component wins.
template <class T>
T* InParents(GameObject* go) {
    for (Transform* t = go->transform(); t; t = t->parent())
        if (T* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
}

}  // namespace

void ValidatePuppets(SceneCheckContext& ctx) {
    ctx.ForEachObject([&](GameObject* go) {
        auto report = [&](const Component* c, const std::string& field, const std::string& message) {
            ctx.errors.push_back(ctx.ErrorAtComponent(c, field, message));
        };

        if (auto* rig = go->GetComponent<PuppetRig>()) {
            Transform* tr = rig->targetRoot ? rig->targetRoot.get() : go->transform();
            std::string missing;
            for (const char* name : PuppetRig::kBoneNames)
                if (!FindDeep(tr, name)) missing += std::string(missing.empty() ? "" : ", ") + name;
            if (!missing.empty()) report(rig, "targetRoot", "PuppetRig: the target skeleton has no " + missing);
            // Written as a negated comparison so that NaN is reported too. Build would quietly use
            // its defaults for such values; here they become errors.
            if (!(rig->scale > 0.0f)) report(rig, "scale", "PuppetRig: scale must be above 0");
            if (!(rig->totalMass > 0.0f)) report(rig, "totalMass", "PuppetRig: totalMass must be above 0");
            if (!rig->layer.empty() && Runtime::current().settings().LayerByName(rig->layer) < 0)
                report(rig, "layer", "PuppetRig: no layer named \"" + rig->layer + "\"");
        }

        if (auto* p = go->GetComponent<Puppet>()) {
            // A rig appends its muscles when it builds, so a rigged puppet must list none
            // beforehand, while a puppet without a rig has to bring its own.
            const bool rigged = go->GetComponent<PuppetRig>() != nullptr;
            if (rigged && !p->muscles.empty()) report(p, "muscles", "Puppet: a PuppetRig builds the muscles; list none");
            if (!rigged && p->muscles.empty()) report(p, "muscles", "Puppet: no muscles (list them, or add a PuppetRig)");
            for (size_t i = 0; i < p->muscles.size(); ++i) {
                const PuppetMuscle& m = p->muscles[i];
                const std::string at = "muscles/" + std::to_string(i);
                const std::string who = "Puppet: muscle " + std::to_string(i) + (m.name.empty() ? "" : " (" + m.name + ")");
                Rigidbody* rb = m.body.get();
                Transform* tg = m.target.get();
                if (!rb) report(p, at + "/body", who + " has no body");
                if (!tg) report(p, at + "/target", who + " has no target");
                // The checks below dereference both, so an incomplete muscle ends here with its
                // one or two errors.
                if (!rb || !tg) continue;
                if (tg == rb->transform() || tg->IsChildOf(rb->transform()))
                    report(p, at + "/target", who + ": the target is part of the ragdoll; it must be an animated bone");
                // Looking only at earlier muscles reports each clashing pair once, on the later
                // muscle. If muscles 0, 1 and 2 share a body, muscle 1 names 0, and muscle 2 names
                // 0 and 1.
                for (size_t k = 0; k < i; ++k)
                    if (p->muscles[k].body.get() == rb)
                        report(p, at + "/body", who + " uses the body of muscle " + std::to_string(k));
                // A joint without a connected body passes. One that leads to a body outside the
                // list is an error.
                if (auto* j = rb->GetComponent<ConfigurableJoint>()) {
                    Rigidbody* other = j->connectedBody.get();
                    if (other && p->MuscleIndexOf(other) < 0)
                        report(p, at + "/body", who + ": its joint connects to a body that is not a muscle");
                }
            }
            if (!(p->pinWeight >= 0.0f && p->pinWeight <= 1.0f)) report(p, "pinWeight", "Puppet: pinWeight must lie in 0..1");
            if (!(p->muscleWeight >= 0.0f && p->muscleWeight <= 1.0f))
                report(p, "muscleWeight", "Puppet: muscleWeight must lie in 0..1");
        }

        if (auto* b = go->GetComponent<PuppetBehaviour>())
            if (!b->puppet && !InParents<Puppet>(go))
                report(b, "puppet", "PuppetBehaviour: no Puppet on this object or a parent, and none referenced");
    });
}

void RegisterPuppetTypes() {
    Puppet::Register();
    PuppetRig::Register();
    PuppetBehaviour::Register();
    MuscleHitReceiver::Register();
}

// Calling this again on the same runtime adds no second system.
void InstallPuppet(Runtime& runtime) {
    if (!runtime.module<PuppetSystem>()) runtime.AddModule(std::make_unique<PuppetSystem>());
}

}  // namespace engine
