#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/core/ObjectId.h"
#include "engine/core/ModuleOrder.h"
#include "engine/core/RuntimeModule.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"

namespace engine {

class Animator;
class AssetDatabase;
class Component;

// Moves a root-motion object through a body component instead of writing its transform: gets
// the world pose the object should reach. Registered by type name, so animation needs no
// physics; the host wires the Rigidbody (MovePosition/MoveRotation).
using RootMotionMover = std::function<void(Component* body, Vector3 position, Quaternion rotation)>;
void SetRootMotionMover(const std::string& typeName, RootMotionMover mover);  // an empty mover removes it

// Advances every enabled Animator on an active object, in enable order, after Update and the
// delayed calls and before LateUpdate. Keeps the runtime's parsed controllers.
class AnimationSystem final : public RuntimeModule {
public:
    explicit AnimationSystem(AssetDatabase* assets) : assets_(assets) {}

    static constexpr int kOrder = ModuleOrder::Animation;
    int order() const override { return kOrder; }
    void OnAnimate(float dt) override;
    void OnShutdown() override;

    // Parsed once per runtime; a faulty file reports the same errors on every request.
    std::shared_ptr<const AnimatorController> Controller(const std::string& path, ContentErrors& errors);

    size_t animatorCount() const { return animators_.size() - holes_; }

    static AnimationSystem* Find();  // the current runtime's, or null

private:
    friend class Animator;
    void Add(Animator* a);
    void Remove(Animator* a);
    void Compact();

    AssetDatabase* assets_;
    std::vector<ObjectId> animators_;  // enable order; holes are empty ids
    size_t holes_ = 0;
    std::map<std::string, std::shared_ptr<const AnimatorController>> controllers_;
    std::map<std::string, ContentErrors> failed_;
};

// The body mover for a component on `go`'s object, if one is registered for its type.
struct RootMotionBody {
    Component* body = nullptr;
    const RootMotionMover* mover = nullptr;
};
RootMotionBody FindRootMotionBody(const Component* onObject);

}  // namespace engine
