#include "core/area_effects.h"

// Placeholder: lasting area effects are not built (they need the projection engine); none runs.
void run_area_effects()
{
}
