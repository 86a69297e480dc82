#include "core/chat.h"

#include "core/log.h"
#include "core/message.h"

char *last_chat_line = nullptr;
char *last_chat_owner = nullptr;

// Placeholder: the chat routing is not built; only the console's lines are delivered, to everybody
// as they are; player lines are logged and dropped rather than half-routed.
void chat_dispatch(int Ind, const char *text)
{
    if (!text || !*text)
        return;
    if (Ind == 0) {
        msg_broadcast(0, text);
        return;
    }
    server_log("Chat line of player %d not routed yet\n", Ind);
}
