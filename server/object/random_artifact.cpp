#include "object/random_artifact.h"

// The builder comes with the random artifact tables; until then no record can
// be built, which every caller treats as "only the kind's values".
artifact_type *build_random_artifact(object_type *o_ptr)
{
    (void)o_ptr;
    return nullptr;
}

void name_random_artifact(object_type *o_ptr, char *buf)
{
    (void)o_ptr;
    buf[0] = '\0';
}
