#pragma once
#include "engine/core/Component.h"

namespace zorvan {

// Scene content places it; it has no behaviour of its own.
class AudioController : public engine::Behaviour {
public:
    static void Register();
};

}  // namespace zorvan
