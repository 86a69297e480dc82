/*
 * Exercises the hook lists: add_hook files a Lua function name under a hook number, and
 * invoke_hooks calls one list's functions, newest first, until one gives a true result. The Lua
 * functions record their calls in globals, which the tests read back with eval_lua_string. Errors
 * inside a hook reach admin_lines and do not end the run.
 */
#include "script_fixture.h"

#include "script/hooks.h"
#include "script/script_host.h"

#include <cstring>

TEST_F(script_test, a_name_added_twice_keeps_its_first_function)
{
    start("calls = ''\n"
          "function first() calls = calls .. 'first,' end\n"
          "function second() calls = calls .. 'second,' end\n");
    // The second argument is the Lua function, the third the hook's own name. The name is the key
    // within a list, so the second call returns the existing record and leaves its function alone.
    hooks_chain *a = add_hook(HOOK_CHAT, "first", "greet");
    hooks_chain *b = add_hook(HOOK_CHAT, "second", "greet");
    EXPECT_EQ(a, b);
    EXPECT_FALSE(invoke_hooks(HOOK_CHAT, "d", 1));
    EXPECT_EQ(eval_lua_string(0, "return calls"), "first,");
}

TEST_F(script_test, hooks_run_newest_first_and_a_true_result_stops_the_list)
{
    start("calls = ''\n"
          "function h(tag, r) return function(i) calls = calls .. tag .. i .. ','; return r end end\n"
          "oldest = h('oldest', nil); middle = h('middle', 1); newest = h('newest', 0)\n"
          "texty = h('texty', 'abc'); falsy = h('falsy', false); broken = function() error('bad hook') end\n");
    add_hook(HOOK_STAIR, "oldest", "a");
    add_hook(HOOK_STAIR, "middle", "b");
    add_hook(HOOK_STAIR, "newest", "c");
    // newest returns 0, which does not count as true, so middle runs. Its 1 ends the run, and
    // oldest is not reached.
    EXPECT_TRUE(invoke_hooks(HOOK_STAIR, "d", 4));
    EXPECT_EQ(eval_lua_string(0, "return calls"), "newest4,middle4,");

    // nil, 0, false, a text that is no number, a missing function and an
    // error all let the list go on; the failures reach the administrators.
    run_lua_line(0, "calls = ''");
    add_hook(HOOK_READ, "oldest", "a");
    add_hook(HOOK_READ, "texty", "b");
    add_hook(HOOK_READ, "falsy", "c");
    add_hook(HOOK_READ, "no_such_function", "d");
    add_hook(HOOK_READ, "broken", "e");
    EXPECT_FALSE(invoke_hooks(HOOK_READ, "d", 2));
    // The run goes from e down to a: broken and no_such_function fail without adding to calls,
    // then the other three log themselves.
    EXPECT_EQ(eval_lua_string(0, "return calls"), "falsy2,texty2,oldest2,");
    // One error may take several lines, so only a lower bound is checked.
    EXPECT_GE(admin_lines.size(), 2u);
    // Successful and failed calls alike must leave the Lua stack balanced, or it would grow with
    // each run.
    EXPECT_EQ(lua_gettop(script_state), 0);
}

TEST_F(script_test, argument_letters_push_numbers_texts_and_objects)
{
    start("function seen(a, b, c, d, e) got = table.concat({tostring(a), tostring(b), tostring(c), "
          "tostring(d), tostring(e)}, ',') end\n");
    add_hook(HOOK_GIVE, "seen", "x");
    int object = 0;
    // Each letter decides how the next variadic argument is read, so the C types must match: int
    // for d, long for l, text for s, a pointer for O. The compiler converts nothing here, hence
    // the L suffix and the cast.
    invoke_hooks(HOOK_GIVE, "dl-s?O", -3, 123456789L, "a \"text\"", (void *)&object);
    // The object goes over as a record reference; a letter with no value
    // pushes nothing.
    std::string got = eval_lua_string(0, "return got");
    // The address after "userdata: " changes between runs, so only the text before it and the
    // ending are compared. The fifth parameter received no value and prints as nil.
    EXPECT_EQ(got.rfind("-3,123456789,a \"text\",userdata: ", 0), 0u) << got;
    EXPECT_EQ(got.substr(got.size() - 4), ",nil") << got;
}

TEST_F(script_test, dump_lists_types_in_order_and_newest_first)
{
    start();
    add_hook(HOOK_CHAT, "f", "chat_old");
    add_hook(HOOK_CHAT, "f", "chat_new");
    add_hook(HOOK_END_TURN, "f", "turn");
    add_hook(HOOK_MONSTER_DEATH, "f", "death");
    run_lua_line(0, "dump_hooks()");
    // The order follows the hook type, not the time of adding: death was added last and comes
    // first. Within HOOK_CHAT the newer entry leads.
    EXPECT_EQ(admin_lines,
              (std::vector<std::string>{"death(Lua)", "turn(Lua)", "chat_new(Lua)", "chat_old(Lua)"}));
}

TEST_F(script_test, names_are_cut_to_39_characters_and_never_formatted)
{
    start();
    const std::string long_name(50, 'n');
    hooks_chain *h = add_hook(HOOK_MOVE, "%s%n", long_name.c_str());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(std::string(h->name), long_name.substr(0, 39));
    EXPECT_STREQ(h->function, "%s%n");
    // The same 50-character name must find the record stored under its first 39 characters;
    // comparing the full text would add a duplicate.
    EXPECT_EQ(add_hook(HOOK_MOVE, "other", long_name.c_str()), h);
    add_hook(HOOK_MOVE, "f", "%s%n%x");
    dump_hooks();
    EXPECT_EQ(admin_lines.front(), "%s%n%x(Lua)");
}

TEST_F(script_test, scripts_add_and_wipe_hooks)
{
    start("function on_chat(i) chatted = i end\n");
    EXPECT_EQ(exec_lua(0, "return add_hook(HOOK_CHAT, 'on_chat', 'c') ~= nil"), 1);
    // A number outside the lists gives nil to a script and a null pointer to the engine; -1 and
    // MAX_HOOKS are the nearest such values.
    EXPECT_EQ(exec_lua(0, "return add_hook(52, 'on_chat', 'c') == nil"), 1);
    EXPECT_EQ(exec_lua(0, "return add_hook(-1, 'on_chat', 'c') == nil"), 1);
    EXPECT_EQ(add_hook(MAX_HOOKS, "f", "x"), nullptr);
    EXPECT_TRUE(has_hooks(HOOK_CHAT));
    invoke_hooks(HOOK_CHAT, "d", 9);
    EXPECT_EQ(exec_lua(0, "return chatted"), 9);
    run_lua_line(0, "wipe_hooks()");
    EXPECT_FALSE(has_hooks(HOOK_CHAT));
    EXPECT_FALSE(invoke_hooks(HOOK_CHAT, "d", 1));
    EXPECT_FALSE(invoke_hooks(-1, "d", 1));
    EXPECT_FALSE(invoke_hooks(MAX_HOOKS, "d", 1));
}

TEST_F(script_test, remove_takes_one_hook_out)
{
    start("calls = ''\nfunction a() calls = calls .. 'a' end\nfunction b() calls = calls .. 'b' end\n");
    add_hook(HOOK_DROP, "a", "one");
    add_hook(HOOK_DROP, "b", "two");
    remove_hook(HOOK_DROP, "missing");
    remove_hook(HOOK_DROP, "two");
    // An empty letter string calls the functions without arguments.
    invoke_hooks(HOOK_DROP, "");
    EXPECT_EQ(eval_lua_string(0, "return calls"), "a");
    remove_hook(HOOK_DROP, "one");
    EXPECT_FALSE(has_hooks(HOOK_DROP));
}

TEST_F(script_test, a_hook_may_wipe_or_add_hooks_while_its_list_runs)
{
    start("calls = ''\n"
          "function wiper() calls = calls .. 'w'; wipe_hooks() end\n"
          "function adder() calls = calls .. 'a'; add_hook(HOOK_ZAP, 'later', 'late') end\n"
          "function later() calls = calls .. 'l' end\n"
          "function last() calls = calls .. 'z' end\n");
    add_hook(HOOK_ZAP, "last", "z");
    add_hook(HOOK_ZAP, "wiper", "w");
    // Added in the order z, w, a, the hooks run as a, w, z. The wipe in the middle also removes
    // the freshly added 'late', which is why the list is empty afterwards.
    add_hook(HOOK_ZAP, "adder", "a");
    // The new hook is not called in this run; the wiped records stay
    // walkable until the run ends.
    EXPECT_FALSE(invoke_hooks(HOOK_ZAP, "d", 1));
    EXPECT_EQ(eval_lua_string(0, "return calls"), "awz");
    EXPECT_FALSE(has_hooks(HOOK_ZAP));
}

TEST_F(script_test, scripts_see_every_hook_number_of_the_one_list)
{
    start();
    const struct {
        const char *name;
        int number;
    } hooks[] = {
        {"HOOK_MONSTER_DEATH", HOOK_MONSTER_DEATH}, {"HOOK_OPEN", HOOK_OPEN},
        {"HOOK_END_TURN", HOOK_END_TURN},           {"HOOK_BUILD_ROOM1", HOOK_BUILD_ROOM1},
        {"HOOK_STAIR", HOOK_STAIR},                 {"HOOK_CHAT", HOOK_CHAT},
        {"HOOK_BIRTH_OBJECTS", HOOK_BIRTH_OBJECTS}, {"HOOK_LEVEL_END_GEN", HOOK_LEVEL_END_GEN},
        {"HOOK_NPCTEST", HOOK_NPCTEST},
    };
    // An undefined name would read as nil and so give 0, which cannot match a hook whose number is
    // not zero.
    for (const auto &h : hooks)
        EXPECT_EQ(exec_lua(0, (std::string("return ") + h.name).c_str()), h.number) << h.name;
    // The bound of the lists is the engine's alone.
    EXPECT_EQ(exec_lua(0, "if MAX_HOOKS == nil then return 1 end return 0"), 1);
    EXPECT_TRUE(admin_lines.empty());
}
