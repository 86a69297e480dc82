#include "data/init.h"

#include "script/script_host.h"

// The data-file loaders come with their own modules; until then the scripts
// start and every table stays empty.
void init_game_data()
{
    script_startup();
}
