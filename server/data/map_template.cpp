#include "data/map_template.h"

#include "core/log.h"

// The template reader comes with its own module.
bool load_map_template(const char *name, const worldpos *wpos, int rows, int cols, bool first)
{
    (void)wpos; (void)rows; (void)cols; (void)first;
    server_log("Map template '%s' cannot be read by this server yet\n", name);
    return false;
}
