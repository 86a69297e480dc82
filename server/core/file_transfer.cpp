#include "core/file_transfer.h"

// Placeholder: file transfers are not built; none is open, so nothing is sent.
void send_file_chunks()
{
}

// Placeholder: file transfers are not built; a connection has none to drop.
void drop_connection_transfers(int32_t ind)
{
    (void)ind;
}
