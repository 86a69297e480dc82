#include "world/towns.h"

town_site_type *town_list;
uint16_t town_count;
