/*
 * Connects components to their object and to the current runtime's services. Identity queries
 * forward to the owning GameObject, so they need an attached component. Enabling goes through the
 * lifecycle, while routines and delayed calls go to schedulers that are handed this behaviour as
 * the owner.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace engine {

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_->transform(); }
const std::string& Component::name() const { return gameObject_->name; }
const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::CompareTag(std::string_view t) const { return gameObject_->CompareTag(t); }

void Behaviour::set_enabled(bool value) {
    if (enabled_ == value) return;
    // Stored before the lifecycle is told, so hooks it runs already read the new value.
    enabled_ = value;
    GameObject* go = gameObject();
    // Unattached, inactive or not yet awoken, only the flag changes; no enable or disable is
    // passed on from here.
    if (!go || !go->activeInHierarchy() || !awoken()) return;
    Lifecycle& l = Runtime::current().lifecycle();
    if (value) {
        l.EnableComponent(this);
    } else {
        l.DisableComponent(this);
    }
}

// False for a component that is not attached to an object yet.
bool Behaviour::isActiveAndEnabled() const { return enabled_ && gameObject() && gameObject()->activeInHierarchy(); }

Coroutine Behaviour::StartCoroutine(Routine routine) { return Runtime::current().routines().Start(this, std::move(routine)); }
// Goes by the handle alone; unlike StopAllCoroutines, no owner is passed.
void Behaviour::StopCoroutine(Coroutine routine) { Runtime::current().routines().Stop(routine); }
void Behaviour::StopAllCoroutines() { Runtime::current().routines().StopAll(this); }

void Behaviour::Invoke(std::string operation, float delay) { Runtime::current().invokes().Invoke(this, std::move(operation), delay); }
void Behaviour::InvokeRepeating(std::string operation, float delay, float rate) {
    Runtime::current().invokes().InvokeRepeating(this, std::move(operation), delay, rate);
}
void Behaviour::CancelInvoke() { Runtime::current().invokes().Cancel(this); }
void Behaviour::CancelInvoke(std::string_view operation) { Runtime::current().invokes().Cancel(this, operation); }
bool Behaviour::IsInvoking() const { return Runtime::current().invokes().IsInvoking(this); }
bool Behaviour::IsInvoking(std::string_view operation) const { return Runtime::current().invokes().IsInvoking(this, operation); }

}  // namespace engine
