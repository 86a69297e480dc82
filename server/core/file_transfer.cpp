#include "core/file_transfer.h"

// No transfer can be started or be open until the transfer module exists.
void send_file_chunks()
{
}

void drop_connection_transfers(int32_t ind)
{
    (void)ind;
}
