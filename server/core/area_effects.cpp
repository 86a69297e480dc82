#include "core/area_effects.h"

// Placeholder: running the lasting area effects is not built; an effect that a lasting
// projection starts is never run and never ends.
void run_area_effects()
{
}
