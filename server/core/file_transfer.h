// File transfers to and from clients.
#pragma once

// The next piece of every outgoing transfer.
void send_file_chunks();
