#include "core/chat.h"

char *last_chat_line = nullptr;
char *last_chat_owner = nullptr;
