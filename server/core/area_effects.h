// Running the lasting area effects.
#pragma once

// One pass over every area-effect slot.
void run_area_effects();
