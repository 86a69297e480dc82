#include "object/random_artifact.h"

// Placeholder: the random artifact tables are not built; no record can be built, which every caller
// treats as "only the kind's values".
artifact_type *build_random_artifact(object_type *o_ptr)
{
    (void)o_ptr;
    return nullptr;
}

// Placeholder: the random artifact names are not built; the name is empty.
void name_random_artifact(object_type *o_ptr, char *buf)
{
    (void)o_ptr;
    buf[0] = '\0';
}
