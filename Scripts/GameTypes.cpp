#include "Scripts/GameTypes.h"

namespace zorvan {

void RegisterGameTypes() {}

}  // namespace zorvan
