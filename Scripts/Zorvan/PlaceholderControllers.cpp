/*
 * Registers SceneController and AudioController by name as plain behaviours, with no fields handed
 * to the type builder.
 */
#include "Scripts/Zorvan/AudioController.h"
#include "Scripts/Zorvan/SceneController.h"
#include "engine/core/reflection/TypeBuilder.h"

namespace zorvan {

void SceneController::Register() { engine::RegisterType<SceneController, engine::Behaviour>("SceneController"); }
void AudioController::Register() { engine::RegisterType<AudioController, engine::Behaviour>("AudioController"); }

}  // namespace zorvan
