#pragma once

namespace zorvan {

// The feature scripts that stand on their own: switches, recorders and spills.
void RegisterFeatureTypes();

}  // namespace zorvan
