/*
 * The shared half of all constraints and the module that runs them. Enabling a constraint puts its
 * id in the module's list; each late frame the module calls Apply, which checks the switch and
 * weight and hands over to the derived Solve.
 */
#include "engine/constraints/Constraint.h"

#include <algorithm>
#include <cmath>

#include "engine/constraints/internal/ConstraintModule.h"
#include "engine/core/Runtime.h"
#include "engine/core/internal/CallbackGuard.h"
#include "engine/core/reflection/TypeBuilder.h"

namespace engine {

// Pure virtual in the class, yet derived destructors call it, so it needs a body.
Constraint::~Constraint() = default;

void Constraint::Register() {
    RegisterType<Constraint, Behaviour>("Constraint", [](TypeBuilder<Constraint>& t) {
        t.field("constraintActive", &Constraint::constraintActive)
            .field("weight", &Constraint::weight)
            .field("sources", &Constraint::sources);
    });
}

void Constraint::OnEnable() {
    Runtime* rt = Runtime::currentOrNull();
    if (ConstraintModule* m = rt ? rt->module<ConstraintModule>() : nullptr) m->Add(this);
}

void Constraint::OnDisable() {
    Runtime* rt = Runtime::currentOrNull();
    if (ConstraintModule* m = rt ? rt->module<ConstraintModule>() : nullptr) m->Remove(this);
}

bool Constraint::SourcePoint(Vector3* point) const {
    Vector3 sum;
    float total = 0.0f;
    for (const ConstraintSource& s : sources) {
        const Transform* t = s.sourceTransform.get();
        // Written as a negated comparison so that a NaN weight is skipped too.
        if (!t || !(s.weight > 0.0f)) continue;
        sum += t->position() * s.weight;
        total += s.weight;
    }
    // Point stays untouched on false. Sources at x 0 and 10 with weights 1 and 3 give 30 / 4 =
    // 7.5.
    if (!(total > 0.0f)) return false;
    *point = sum / total;
    return true;
}

void Constraint::Apply() {
    if (!constraintActive) return;
    const float blend = std::clamp(weight, 0.0f, 1.0f);
    if (!(blend > 0.0f)) return;
    Solve(transform(), blend);
}

void ConstraintModule::OnLateFrame(float) {
    // Iterates over a copy, because Apply may enable or disable constraints and so change the
    // list.
    const auto snapshot = constraints_;
    for (ObjectId id : snapshot) {
        auto* c = static_cast<Constraint*>(detail::FindObject(id));
        if (c && c->isActiveAndEnabled()) CallGuarded(c, "constraint", [c] { c->Apply(); });
    }
}

void ConstraintModule::Add(Constraint* c) {
    const ObjectId id = c->GetInstanceID();
    if (std::find(constraints_.begin(), constraints_.end(), id) == constraints_.end()) constraints_.push_back(id);
}

void ConstraintModule::Remove(Constraint* c) { std::erase(constraints_, c->GetInstanceID()); }

}  // namespace engine
