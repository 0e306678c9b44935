/*
 * Aims a bone at a target, limited by an angle and scaled by a weight. OnEnable hands the solver
 * to IkModule, which solves it from OnAnimate; if no module was found then, LateUpdate solves
 * instead. Solve stores both the rotation it found and the one it left, and on the next call uses
 * them to tell its own output from a newly animated pose.
 */
#include "engine/ik/AimSolver.h"

#include <algorithm>

#include "engine/core/internal/CallbackGuard.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/ik/internal/IkModule.h"

namespace engine {

namespace {
// Any unit vector at right angles to v, for the half-turn case where the cross product vanishes.
Vector3 AnyPerpendicular(Vector3 v) {
    Vector3 p = Vector3::Cross(v, Vector3::up);
    // A v along up gives a zero cross product, so right is used: (0, 1, 0) yields (0, 0, -1).
    if (p.sqrMagnitude() < 1e-6f) p = Vector3::Cross(v, Vector3::right);
    return p.normalized();
}
}  // namespace

void AimSolver::Register() {
    RegisterType<AimSolver, Behaviour>("AimSolver", [](TypeBuilder<AimSolver>& t) {
        t.field("target", &AimSolver::target)
            .field("bone", &AimSolver::bone)
            .field("axis", &AimSolver::axis)
            .field("weight", &AimSolver::weight)
            .field("clampDegrees", &AimSolver::clampDegrees);
    });
}

Transform* AimSolver::Bone() const {
    Transform* b = bone.get();
    return b ? b : transform();
}

void AimSolver::OnEnable() {
    Runtime* rt = Runtime::currentOrNull();
    IkModule* ik = rt ? rt->module<IkModule>() : nullptr;
    scheduled_ = ik != nullptr;
    if (ik) ik->Add(this);
}

void AimSolver::OnDisable() {
    Runtime* rt = Runtime::currentOrNull();
    if (IkModule* ik = rt ? rt->module<IkModule>() : nullptr) ik->Remove(this);
    scheduled_ = false;
}

void AimSolver::LateUpdate() {
    if (!scheduled_) Solve();
}

void AimSolver::Solve() {
    Transform* b = Bone();
    Transform* t = target.get();
    // Without a target the bone and the remembered rotations stay as they are.
    if (!b || !t) return;

    Quaternion base = b->localRotation();
    // Our own output from last frame means nothing animated the bone since: start from what it had.
    if (hasWritten_ && writtenBone_ == b->GetInstanceID() && base == written_) base = animated_;
    animated_ = base;
    writtenBone_ = b->GetInstanceID();
    hasWritten_ = true;
    // Takes back the last turn before anything is measured. With weight 0.5 and a target 40
    // degrees off, each frame then turns 20; without this the bone would reach 20, 30, 35 and so
    // on.
    if (b->localRotation() != base) b->set_localRotation(base);

    const float w = Mathf::Clamp01(weight);
    const Vector3 localAxis = axis.normalized();
    const Vector3 toTarget = (t->position() - b->position()).normalized();
    if (w <= 0.0f || localAxis == Vector3::zero || toTarget == Vector3::zero) {
        // The bone is back in its animated pose here, and that must be recorded as the last output
        // too.
        written_ = b->localRotation();
        return;
    }

    const Quaternion world = b->rotation();
    const Vector3 from = world * localAxis;
    const float angle = Vector3::Angle(from, toTarget);
    Vector3 turnAxis = Vector3::Cross(from, toTarget);
    // The cross product vanishes when the directions are opposite or already aligned. Opposite
    // needs a real perpendicular; aligned has almost no angle to turn, so any axis will do.
    if (turnAxis.sqrMagnitude() < 1e-10f) turnAxis = angle > 90.0f ? AnyPerpendicular(from) : Vector3::up;
    const float limit = Mathf::Clamp(clampDegrees, 0.0f, 180.0f);
    // The limit applies before the weight: 120 degrees with a limit of 90 and weight 0.5 turns 45,
    // not 60.
    const float turn = std::min(angle, limit) * w;
    if (turn > 0.0f) b->set_rotation(Quaternion::AngleAxis(turn, turnAxis.normalized()) * world);
    // Read back from the bone, because the next solve compares against what localRotation returns.
    written_ = b->localRotation();
}

void IkModule::OnAnimate(float) {
    // Iterates over a copy, since a solve may lead to Add or Remove; ids are looked up one by one
    // so that a solver destroyed meanwhile is skipped.
    const auto snapshot = solvers_;
    for (ObjectId id : snapshot) {
        auto* s = static_cast<AimSolver*>(detail::FindObject(id));
        if (s && s->isActiveAndEnabled()) CallGuarded(s, "AimSolver", [s] { s->Solve(); });
    }
}

void IkModule::Add(AimSolver* solver) {
    ObjectId id = solver->GetInstanceID();
    if (std::find(solvers_.begin(), solvers_.end(), id) == solvers_.end()) solvers_.push_back(id);
}

void IkModule::Remove(AimSolver* solver) { std::erase(solvers_, solver->GetInstanceID()); }

}  // namespace engine
