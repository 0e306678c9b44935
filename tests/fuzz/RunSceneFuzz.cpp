// Any scene that loads must also run: the input is loaded as a scene in a fresh runtime and
// played for a second of game time, with a tap in the middle of the screen.
#include "engine/input/InputState.h"
#include "engine/scene/SceneManager.h"
#include "tests/fuzz/FuzzWorld.h"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zorvan::fuzz::FuzzWorld world;
    if (!world.Put("Scenes/Fuzz.json", data, size)) return 0;
    Runtime& rt = world.rt();
    ContentErrors errors;
    if (!rt.module<SceneLoader>()->LoadNowByPath("Scenes/Fuzz.json", &errors)) return 0;
    auto* input = rt.module<InputState>();
    const Vector2 middle = input->screenSize * 0.5f;
    rt.StepFrames(20);
    input->QueuePointerDown(middle);
    rt.StepFrames(10);
    input->QueuePointerUp(middle);
    rt.StepFrames(30);
    return 0;
}
