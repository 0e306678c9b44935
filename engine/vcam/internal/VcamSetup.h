#pragma once

namespace engine {

class Runtime;
struct SceneCheckContext;

// Registers the camera rig types (idempotent) and installs the rig module.
void RegisterVcamTypes();
void InstallVcam(Runtime& runtime);
// Check-time warnings (a rig survives them, saying so once at run time): a rig has child
// cameras, its entries name states of its animator and cameras among its children.
void ValidateVcams(SceneCheckContext& ctx);

}  // namespace engine
