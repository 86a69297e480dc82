#include "core/file_transfer.h"

// No transfer can be started until the connection layer exists.
void send_file_chunks()
{
}
