#include "core/file_transfer.h"

// No transfer can be open before the transfer module exists.
void drop_connection_transfers(int32_t ind)
{
    (void)ind;
}
