#include "core/meta_report.h"

// The reporter and its report file come with the metaserver module; until then
// nothing is reported.
void report_to_metaserver(int flag)
{
    (void)flag;
}

void start_meta_client()
{
}
