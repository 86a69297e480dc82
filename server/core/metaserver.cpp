#include "core/metaserver.h"

// The report file and the reporter come with their own module.
int report_to_metaserver(int kind)
{
    (void)kind;
    return 0;
}

// The reporter program is started by the metaserver module.
void start_meta_client()
{
}
