/*
 * Two small behaviours: one has the engine keep its object when scenes change, the other
 * deactivates its own object through an operation registered by name, which lets content call it
 * without C++ code.
 */
#include "Scripts/Features/ObjectUtilities.h"

#include "engine/core/GameObject.h"
#include "engine/core/reflection/TypeBuilder.h"

using namespace engine;

namespace zorvan {

void DontDestroyMe::Awake() { DontDestroyOnLoad(gameObject()); }

void DontDestroyMe::Register() { RegisterType<DontDestroyMe, Behaviour>("DontDestroyMe"); }

void AnimatorCallbacks::OnDisableSelf() { gameObject()->SetActive(false); }

void AnimatorCallbacks::Register() {
    RegisterType<AnimatorCallbacks, Behaviour>("AnimatorCallbacks", [](TypeBuilder<AnimatorCallbacks>& t) {
        t.op("OnDisableSelf", &AnimatorCallbacks::OnDisableSelf);
    });
}

}  // namespace zorvan
