/*
 * Re-places the elements of enabled world-space root canvases in each late frame, after which
 * their Transforms match the layout.
 */
#include "engine/ui/internal/UiPlacement.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/internal/UiLayout.h"
#include "engine/ui/internal/UiSystem.h"

namespace engine {

void UiPlacement::OnLateFrame(float) {
    UiSystem* ui = UiSystem::Get();
    if (!ui) return;
    for (Canvas* c : ui->RootCanvases())
        if (c->renderMode == RenderMode::WorldSpace) SyncWorldCanvasTransforms(c->gameObject());
}

}  // namespace engine
