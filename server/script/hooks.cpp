/*
 * Keeps singly linked lists of named script functions and runs them with the caller's variadic
 * arguments. add_hook puts new records at a list's head, while remove_hook and wipe_hooks unlink
 * them and pass them to retire. The counter running_lists, raised and lowered by invoke_hooks,
 * decides whether retire frees a record at once or parks it until the outermost run ends. So a
 * script may remove hooks, its own included, from inside a hook.
 */
#include "script/hooks.h"

#include "core/format.h"
#include "core/memory.h"
#include "script/script_host.h"

#include <cstdarg>
#include <cstring>
#include <vector>

hooks_chain *hook_lists[MAX_HOOKS];

// Hooks taken out of their lists while a list is running: the run may still
// be walking them, so they are kept, links intact, until the outermost run
// has ended.
static std::vector<hooks_chain *> retired_hooks;
static int running_lists = 0;

static void retire(hooks_chain *h)
{
    if (running_lists == 0)
        mem_release(h, (int32_t)sizeof *h);
    else
        retired_hooks.push_back(h);
}

static void free_retired()
{
    for (hooks_chain *h : retired_hooks)
        mem_release(h, (int32_t)sizeof *h);
    retired_hooks.clear();
}

static void copy_name(char *out, const char *in)
{
    // strncpy writes no terminator when the text fills all 39 characters, so the last byte is set
    // by hand. A null text is stored as an empty one.
    std::strncpy(out, in ? in : "", HOOK_NAME_LEN);
    out[HOOK_NAME_LEN] = '\0';
}

hooks_chain *add_hook(int h_idx, const char *script, const char *name)
{
    if (h_idx < 0 || h_idx >= MAX_HOOKS)
        return nullptr;
    // Names are compared as they are stored, on their first 39 characters.
    char key[HOOK_NAME_LEN + 1];
    copy_name(key, name);
    for (hooks_chain *h = hook_lists[h_idx]; h; h = h->next)
        if (std::strcmp(h->name, key) == 0)
            return h;
    hooks_chain *h = (hooks_chain *)mem_allocate((int32_t)sizeof *h);
    std::memset(h, 0, sizeof *h);
    std::memcpy(h->name, key, sizeof key);
    copy_name(h->function, script);
    h->next = hook_lists[h_idx];
    hook_lists[h_idx] = h;
    return h;
}

void wipe_hooks()
{
    for (int i = 0; i < MAX_HOOKS; i++) {
        hooks_chain *h = hook_lists[i];
        // The head is cleared first, and next is read before retire, which may free h. A run
        // already walking this list can still go on through the old records.
        hook_lists[i] = nullptr;
        while (h) {
            hooks_chain *next = h->next;
            retire(h);
            h = next;
        }
    }
}

void dump_hooks()
{
    for (int i = 0; i < MAX_HOOKS; i++)
        for (hooks_chain *h = hook_lists[i]; h; h = h->next)
        {
            char line[HOOK_NAME_LEN + 16];
            format_to_buffer(line, sizeof line, "%s(%s)", h->name, "Lua");
            script_msg_admin(line);
        }
}

bool has_hooks(int h_idx)
{
    return h_idx >= 0 && h_idx < MAX_HOOKS && hook_lists[h_idx];
}

void remove_hook(int h_idx, const char *name)
{
    if (h_idx < 0 || h_idx >= MAX_HOOKS || !name)
        return;
    char key[HOOK_NAME_LEN + 1];
    copy_name(key, name);
    // link points at whichever pointer leads to h, the list head or a predecessor's next, so
    // unlinking needs no special case for the first hook.
    for (hooks_chain **link = &hook_lists[h_idx]; *link; link = &(*link)->next) {
        hooks_chain *h = *link;
        if (std::strcmp(h->name, key) == 0) {
            *link = h->next;
            retire(h);
            return;
        }
    }
}

struct hook_args {
    const char *letters;
    va_list *args;
};

static int push_hook_args(lua_State *L, void *data)
{
    hook_args *ha = (hook_args *)data;
    // Reading a va_list uses it up, so each hook gets its own copy and sees the arguments from the
    // first one on.
    va_list copy;
    va_copy(copy, *ha->args);
    int pushed = push_script_args(L, ha->letters, &copy);
    va_end(copy);
    return pushed;
}

bool invoke_hooks(int h_idx, const char *fmt, ...)
{
    if (h_idx < 0 || h_idx >= MAX_HOOKS)
        return false;
    va_list args;
    va_start(args, fmt);
    hook_args ha = {fmt, &args};
    bool stopped = false;
    // A count rather than a flag, because a hook may start another list; an inner run ending must
    // not free records the outer one still walks.
    running_lists++;
    for (hooks_chain *h = hook_lists[h_idx]; h; h = h->next) {
        int32_t result = 0;
        // A failed call reached the administrators and counts as 0.
        if (script_call_global(h->function, push_hook_args, &ha, &result) && result != 0) {
            stopped = true;
            break;
        }
    }
    running_lists--;
    if (running_lists == 0)
        free_retired();
    va_end(args);
    return stopped;
}
