#include "core/area_effects.h"

// No area effect can be started until the projection engine exists.
void run_area_effects()
{
}
