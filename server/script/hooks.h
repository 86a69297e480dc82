// The hook lists: for each of the 52 hook types a list of script functions,
// newest first, run at fixed points of the game with typed arguments. A hook
// that returns a true number stops the rest of its list.
#pragma once

#include <cstdint>

// The one list of hook numbers: the script binding (server.pkg) reads this
// section of the header itself, so scripts see the same values.
// tolua_begin
enum {
    HOOK_MONSTER_DEATH = 0,
    HOOK_OPEN = 1,
    HOOK_GEN_QUEST = 2,
    HOOK_END_TURN = 3,
    HOOK_FEELING = 4,
    HOOK_NEW_MONSTER = 5,
    HOOK_GEN_LEVEL = 6,
    HOOK_BUILD_ROOM1 = 7,
    HOOK_NEW_LEVEL = 8,
    HOOK_QUEST_FINISH = 9,
    HOOK_QUEST_FAIL = 10,
    HOOK_GIVE = 11,
    HOOK_CHAR_DUMP = 12,
    HOOK_INIT_QUEST = 13,
    HOOK_WILD_GEN = 14,
    HOOK_DROP = 15,
    HOOK_IDENTIFY = 16,
    HOOK_MOVE = 17,
    HOOK_STAIR = 18,
    HOOK_MONSTER_AI = 19,
    HOOK_PLAYER_LEVEL = 20,
    HOOK_WIELD = 21,
    HOOK_INIT = 22,
    HOOK_QUAFF = 23,
    HOOK_AIM = 24,
    HOOK_USE = 25,
    HOOK_ACTIVATE = 26,
    HOOK_ZAP = 27,
    HOOK_READ = 28,
    HOOK_CALC_BONUS = 29,
    HOOK_PLAYER_FLAGS = 30,
    HOOK_KEYPRESS = 31,
    HOOK_CHAT = 32,
    HOOK_MON_SPEAK = 33,
    HOOK_MKEY = 34,
    HOOK_BIRTH_OBJECTS = 35,
    HOOK_ACTIVATE_DESC = 36,
    HOOK_INIT_GAME = 37,
    HOOK_ACTIVATE_POWER = 38,
    HOOK_ITEM_NAME = 39,
    HOOK_SAVE_GAME = 40,
    HOOK_LOAD_GAME = 41,
    HOOK_LEVEL_REGEN = 42,
    HOOK_LEVEL_END_GEN = 43,
    HOOK_NPCTEST = 51,
};
// tolua_end
constexpr int MAX_HOOKS = 52;

// Longest hook name and function name kept (the record holds one more byte).
constexpr int HOOK_NAME_LEN = 39;

struct hooks_chain {
    char name[HOOK_NAME_LEN + 1];
    char function[HOOK_NAME_LEN + 1];
    hooks_chain *next;
};

// The list heads, by hook type; newest hook first.
extern hooks_chain *hook_lists[MAX_HOOKS];

// The hook of that name in that list: the one already there (its function
// unchanged) or a new one at the head. Null for a type outside 0 to 51.
hooks_chain *add_hook(int h_idx, const char *script, const char *name);
// Empties every list.
void wipe_hooks();
// One "name(Lua)" line per hook to the administrators, types in order and
// newest first within each.
void dump_hooks();
bool has_hooks(int h_idx);
void remove_hook(int h_idx, const char *name);
// Runs the list of that type. The letters name the values that follow: 'd'
// an int, 'l' a long, 's' a text, 'O' an object record (a pointer); other
// letters take no value. True when a hook stopped the list.
bool invoke_hooks(int h_idx, const char *fmt, ...);
