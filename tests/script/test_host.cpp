/*
 * Exercises the host around the interpreter: running text and reading its result, calls from
 * engine events into Lua, script files, uploads and administrator requests. A failed run gives 0
 * or an empty string and sends its error to admin_lines, so tests clear that list between steps
 * and check that it stays empty after good runs. Several tests also require an empty Lua stack at
 * the end, since each run must restore it.
 */
#include "script_fixture.h"

#include "script/script_calls.h"
#include "script/script_host.h"
#include "script/script_number.h"

#include <climits>
#include <cmath>
#include <fstream>
#include <sys/stat.h>

static bool any_line_contains(const std::vector<std::string> &lines, const std::string &part)
{
    for (const auto &l : lines)
        if (l.find(part) != std::string::npos)
            return true;
    return false;
}

TEST(script_number, converter_truncates_wraps_and_zeroes_non_numbers)
{
    // Fractions are cut toward zero and the rest wraps modulo 2^32: 2147483648 becomes INT32_MIN
    // and -4294967297 becomes -1. NaN and the infinities give 0, because a direct cast of such a
    // value to an integer is undefined in C++.
    const struct {
        double in;
        int32_t out;
    } cases[] = {
        {12, 12},          {3.9, 3},          {-3.9, -3},
        {2147483648.0, INT32_MIN},            {4294967296.0 + 7, 7},
        {-4294967297.0, -1},                  {NAN, 0},
        {INFINITY, 0},     {-INFINITY, 0},    {-0.5, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(script_number_from(c.in), c.out) << c.in;
}

TEST_F(script_test, exec_lua_reads_the_first_result_as_a_number)
{
    start();
    // Only the first result counts, so "return 5, 6" gives 5. Numeric text converts, true is 1,
    // and values that are no number give 0. Lua divides in floating point: 7 / 2 is 3.5 and is cut
    // to 3, while 1 / 0 is infinity and becomes 0 without an error.
    const struct {
        const char *text;
        int32_t result;
    } cases[] = {
        {"return 12", 12},          {"return '12'", 12},      {"return nil", 0},
        {"x = 1", 0},               {"return", 0},            {"return true", 1},
        {"return false", 0},        {"return 7 / 2", 3},      {"return -7 / 2", -3},
        {"return 1 / 0", 0},        {"return 0 / 0", 0},      {"return {}", 0},
        {"return 'twelve'", 0},     {"return 5, 6", 5},       {"return 2147483648", INT32_MIN},
        {"return idiv(7, 2), 0", 3}, {"return idiv(-7, 2)", -3}, {"return idiv(1, 0)", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(exec_lua(0, c.text), c.result) << c.text;
    EXPECT_TRUE(admin_lines.empty());
    EXPECT_EQ(lua_gettop(script_state), 0);
}

TEST_F(script_test, failing_text_gives_zero_and_tells_the_administrators)
{
    start();
    EXPECT_EQ(exec_lua(0, "return 1 +"), 0);
    ASSERT_FALSE(admin_lines.empty());
    // rfind with position 0 asks whether the line starts with the prefix. The hex escape ends at
    // v, which is no hex digit, so the prefix is the byte ff followed by "vLUA: ".
    EXPECT_EQ(admin_lines[0].rfind("\xffvLUA: ", 0), 0u);
    EXPECT_TRUE(any_line_contains(admin_lines, "unexpected symbol"));

    admin_lines.clear();
    // This text compiles and fails while running, so a traceback is expected as well.
    EXPECT_EQ(exec_lua(0, "local t = nil; return t.x"), 0);
    EXPECT_TRUE(any_line_contains(admin_lines, "attempt to index"));
    EXPECT_TRUE(any_line_contains(admin_lines, "stack traceback:"));

    EXPECT_EQ(eval_lua_string(0, "error('boom')"), "");
    EXPECT_EQ(lua_gettop(script_state), 0);
}

TEST_F(script_test, protected_runs_leave_nothing_for_the_collector)
{
    start("function noop() return 1 end");
    // The first call happens before measuring, so that anything created only once is not counted
    // as growth.
    EXPECT_EQ(call_script_function(0, "noop", ""), 1);
    // With the collector stopped, garbage stays in the count instead of vanishing between the
    // readings. LUA_GCCOUNT gives whole kilobytes and LUA_GCCOUNTB the remaining bytes, so
    // together they are exact.
    lua_gc(script_state, LUA_GCSTOP, 0);
    int before = lua_gc(script_state, LUA_GCCOUNT, 0) * 1024 + lua_gc(script_state, LUA_GCCOUNTB, 0);
    for (int i = 0; i < 100; i++)
        EXPECT_EQ(call_script_function(0, "noop", ""), 1);
    // Equality means that not even one byte per call was left behind in a hundred calls.
    EXPECT_EQ(lua_gc(script_state, LUA_GCCOUNT, 0) * 1024 + lua_gc(script_state, LUA_GCCOUNTB, 0), before);
    lua_gc(script_state, LUA_GCRESTART, 0);

    // What a script puts in the registry's place of the handler and the
    // runner is replaced: errors still reach the administrators.
    run_lua_line(0, "local r = debug.getregistry() "
                    "for k in pairs(r) do if type(k) == 'userdata' then r[k] = 0 end end");
    admin_lines.clear();
    EXPECT_EQ(exec_lua(0, "return 1 +"), 0);
    EXPECT_TRUE(any_line_contains(admin_lines, "unexpected symbol"));
    EXPECT_EQ(exec_lua(0, "return 5"), 5);
    EXPECT_EQ(lua_gettop(script_state), 0);
}

TEST_F(script_test, eval_lua_string_copies_the_first_result_as_text)
{
    start();
    EXPECT_EQ(eval_lua_string(0, "return 'a' .. 'b'"), "ab");
    EXPECT_EQ(eval_lua_string(0, "return 12"), "12");
    EXPECT_EQ(eval_lua_string(0, "return nil"), "");
    EXPECT_EQ(eval_lua_string(0, "return {}"), "");
    // The result must be copied by its length, since a copy that ends at the zero byte would give
    // only "a". The explicit 3 builds the expected text the same way.
    EXPECT_EQ(eval_lua_string(0, "return 'a\\0b'"), std::string("a\0b", 3));
}

TEST_F(script_test, alert_text_is_cut_into_lines_for_the_administrators)
{
    start();
    alert_to_admins("a\nb\n");
    // The final newline opens one more line, which is sent empty.
    EXPECT_EQ(admin_lines, (std::vector<std::string>{"\xffvLUA: a", "\xffvLUA: b", "\xffvLUA: "}));

    // A long line goes out in pieces of 231 characters, nothing dropped.
    admin_lines.clear();
    alert_to_admins(std::string(500, 'x').c_str());
    // 500 characters split into 231, 231 and 38; the prefix comes on top of each piece.
    ASSERT_EQ(admin_lines.size(), 3u);
    EXPECT_EQ(admin_lines[0], "\xffvLUA: " + std::string(231, 'x'));
    EXPECT_EQ(admin_lines[2], "\xffvLUA: " + std::string(38, 'x'));

    // Scripts reach the same output through _ALERT, and a "%s" stays itself.
    admin_lines.clear();
    run_lua_line(0, "_ALERT('100%s done')");
    EXPECT_EQ(admin_lines, (std::vector<std::string>{"\xffvLUA: 100%s done"}));
}

TEST_F(script_test, exec_lua_from_a_script_is_cut_to_a_signed_byte)
{
    start();
    // The inner result keeps its low eight bits, read as signed: 300 - 256 is 44, and 200 - 256 is
    // -56. The outer call adds no further cut, as 300 would otherwise be the only way to tell.
    EXPECT_EQ(exec_lua(0, "return exec_lua(0, 'return 300')"), 44);
    EXPECT_EQ(exec_lua(0, "return exec_lua(0, 'return 200')"), -56);
    EXPECT_EQ(exec_lua(0, "return exec_lua(0, 'return 12')"), 12);
}

TEST_F(script_test, the_preamble_sets_ind_and_player)
{
    start();
    // Without the player table every run sees player as nil, quietly.
    EXPECT_EQ(exec_lua(3, "return Ind"), 3);
    EXPECT_EQ(exec_lua(3, "return player == nil"), 1);
    EXPECT_TRUE(admin_lines.empty());

    // Script entry Ind + 1 is engine entry Ind; entry 0 is always empty.
    EXPECT_EQ(exec_lua(0, "return player == nil and Players_real[1] == nil"), 1);

    // A nested run sets Ind anew, and the outer script then sees it.
    EXPECT_EQ(exec_lua(1, "exec_lua(5, 'return 0'); return Ind"), 5);
}

TEST_F(script_test, names_pass_through_joins_and_leaves_as_values)
{
    // record builds one logger per event, which stores the event, n, id, the current Ind and the
    // length of stamp. The name goes to last_name instead, so that its odd characters do not end
    // up in the joined list.
    start("seen = {}\n"
          "function record(fn) return function(n, id, name, stamp) "
          "  table.insert(seen, fn .. ':' .. n .. ':' .. id .. ':' .. Ind .. ':' .. string.len(stamp)) "
          "  last_name = name end end\n"
          "for _, fn in ipairs({'player_leaves', 'player_has_left', 'last_player_has_left', "
          "'player_leaves_timeout', 'first_player_has_joined', 'player_has_joined_empty_server', "
          "'player_has_joined'}) do _G[fn] = record(fn) end\n");
    // Pasted into Lua source, this name would close its string and set evil. Passed as a value it
    // arrives unchanged, with its quotes, backslash and newline.
    const std::string name = "Bo\"b\\\n\"); evil = 1 --";
    script_player_has_joined(4, 77, name.c_str());
    EXPECT_EQ(eval_lua_string(0, "return last_name"), name);
    script_player_leaves(4, 77, name.c_str());
    // Here n and Ind differ: the argument 3 becomes Ind, while the function receives 4. The
    // last-player call below has no index at all and gets n as 1 with Ind 0.
    script_player_has_left(3, 77, name.c_str());
    script_last_player_has_left(-1, "");
    script_player_leaves_timeout(2, 9, name.c_str());
    script_first_player_has_joined(1, 5, name.c_str());
    script_player_has_joined_empty_server(1, 5, name.c_str());
    EXPECT_EQ(exec_lua(0, "return evil == nil"), 1);
    EXPECT_EQ(eval_lua_string(0, "return table.concat(seen, ',')"),
              "player_has_joined:4:77:4:15,player_leaves:4:77:4:15,player_has_left:4:77:3:15,"
              "last_player_has_left:1:-1:0:15,player_leaves_timeout:2:9:2:15,"
              "first_player_has_joined:1:5:1:15,player_has_joined_empty_server:1:5:1:15");
    EXPECT_TRUE(admin_lines.empty());
}

TEST_F(script_test, the_library_scripts_answer_every_named_call)
{
    start();
    // These calls run against the scripts that start() provides by default. The point is that each
    // one finds its function, returns a neutral value and reports no error.
    script_server_startup();
    script_cron_1h();
    script_cron_24h();
    script_chat_handler();
    script_second_handler();
    script_update_client(1);
    script_player_has_joined(1, 1, "Al");
    script_player_leaves(1, 1, "Al");
    EXPECT_EQ(script_get_spellbook_name_colour(1, 0), 1);
    EXPECT_FALSE(script_spell_in_book(1, 0, 0));
    script_cast_school_spell(1, 0, 5, 0, 0, 0);
    EXPECT_EQ(script_spell_x(1, 0, 0, 0), -1);
    EXPECT_EQ(script_get_mana(1, 0), 0);
    EXPECT_FALSE(script_is_ok_spell(1, 0));
    EXPECT_EQ(script_find_spell(1, "Recall"), -1);
    EXPECT_TRUE(admin_lines.empty()) << admin_lines[0];
    // Index 1 with nobody online sees player as nil.
    EXPECT_EQ(exec_lua(1, "return player == nil"), 1);
}

TEST_F(script_test, cast_school_spell_gets_the_spell_record_and_the_argument_table)
{
    // Replacing spell() with a function that returns text makes it visible that the third argument
    // is the result of spell(7), not the number. The fourth is nil, and the last four values
    // travel in a table as dir, book, item and aux.
    start("function spell(i) return 'spell' .. i end\n"
          "function cast_school_spell(index, s, rec, none, args) "
          "  got = index .. ':' .. s .. ':' .. rec .. ':' .. tostring(none) .. ':' .. "
          "  args.dir .. ':' .. args.book .. ':' .. args.item .. ':' .. args.aux end\n");
    script_cast_school_spell(2, 7, 5, 3, -1, 9);
    EXPECT_EQ(eval_lua_string(0, "return got"), "2:7:spell7:nil:5:3:-1:9");
}

TEST_F(script_test, sarth_dofile_runs_plain_names_inside_the_script_directory)
{
    start();
    write_file(scpt("good.lua"), "ran = Ind\n");
    write_file(scpt("broken.lua"), "ran = \n");
    write_file(scpt("raises.lua"), "error('no')\n");
    // This file really exists, so refusing it below cannot be put down to a missing file.
    write_file(dir.file("outside.lua"), "outside = 1\n");

    // The result is an error flag: false means that the file ran. Scripts see the same flag as 0
    // or 1.
    EXPECT_FALSE(sarth_dofile(6, "good.lua"));
    EXPECT_EQ(exec_lua(0, "return ran"), 6);
    EXPECT_TRUE(admin_lines.empty());

    // A named string is needed because the array below keeps only its c_str() pointer, which must
    // stay valid through the loop.
    const std::string absolute = dir.file("outside.lua");
    const char *failing[] = {"missing.lua", "broken.lua", "raises.lua", "../outside.lua",
                             absolute.c_str(), "~/outside.lua", "sub/x.lua", ""};
    for (const char *name : failing) {
        admin_lines.clear();
        EXPECT_TRUE(sarth_dofile(0, name)) << name;
        EXPECT_FALSE(admin_lines.empty()) << name;
    }
    // The return value alone would not show whether a refused file had run, so its side effect is
    // checked too.
    EXPECT_EQ(exec_lua(0, "return outside == nil"), 1);
    EXPECT_EQ(exec_lua(0, "return sarth_dofile(0, 'good.lua')"), 0);
    EXPECT_EQ(exec_lua(0, "return sarth_dofile(0, 'missing.lua')"), 1);
}

TEST_F(script_test, cat_script_sends_the_file_line_by_line)
{
    start();
    write_file(scpt("show.lua"), "abc\tx\n-- two\n");
    write_file(dir.file("secret.txt"), "secret\n");
    cat_script(3, "show.lua");
    // The tab fills up to column 8, which is five spaces after "abc", and the newline is not part
    // of the line sent.
    EXPECT_EQ(printed, (std::vector<std::pair<int, std::string>>{{3, "abc     x"}, {3, "-- two"}}));

    printed.clear();
    cat_script(3, "../secret.txt");
    cat_script(3, "missing.lua");
    run_lua_line(3, "cat_script(3, '../secret.txt')");
    EXPECT_TRUE(printed.empty());
}

TEST_F(script_test, uploads_write_append_and_refuse_other_modes)
{
    start();
    // The messages of the upload functions are compared through r.err, while the files they write
    // are read back afterwards.
    child_result r = run_in_child([&] {
        open_script_upload("up.lua", 'w');
        write_script_upload("a = 1");
        close_script_upload();
        open_script_upload("up.lua", 'a');
        write_script_upload("b = 2");
        // A refused mode leaves the open upload as it is, and says it failed.
        open_script_upload("other.lua", 'x');
        // This still goes to up.lua, which the refused open left in place. After the close,
        // "dropped" has no file to go to.
        write_script_upload("c = 3");
        close_script_upload();
        write_script_upload("dropped");
        open_script_upload("none.lua", 'x');
        open_script_upload("../escape.lua", 'w');
    });
    EXPECT_EQ(r.status, 0);
    // Mode w starts the file, mode a adds to its end, and each write ends its text with a newline.
    EXPECT_EQ(read_file(scpt("up.lua")), "a = 1\nb = 2\nc = 3\n");
    EXPECT_FALSE(std::ifstream(scpt("other.lua")).good());
    EXPECT_FALSE(std::ifstream(dir.file("escape.lua")).good());
    const std::string path = scpt("up.lua");
    EXPECT_NE(r.err.find("Creating lua file " + path + " in mode w"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Creating lua file " + path + " in mode a"), std::string::npos);
    EXPECT_NE(r.err.find("ERROR: creating lua file " + scpt("other.lua") + " in mode x"), std::string::npos);
    EXPECT_NE(r.err.find("ERROR: creating lua file " + scpt("none.lua") + " in mode x"), std::string::npos);
    // A name that is refused for its path is reported as given, without the script directory in
    // front.
    EXPECT_NE(r.err.find("ERROR: creating lua file ../escape.lua in mode w"), std::string::npos);
    EXPECT_EQ(r.err.find("Creating lua file " + scpt("other.lua")), std::string::npos);
}

// The upload takes plain names only: a path of any kind, even one that would
// land inside the script directory, creates nothing.
TEST_F(script_test, uploads_with_a_path_in_the_name_create_nothing)
{
    start();
    // Both directories must exist; otherwise opening a file in them would fail anyway and the test
    // would prove nothing about the names.
    mkdir(scpt("~").c_str(), 0755);
    mkdir(scpt("sub").c_str(), 0755);
    const std::string names[] = {dir.file("escape.lua"), "~/escape.lua", "sub/escape.lua"};
    child_result r = run_in_child([&] {
        for (const std::string &name : names) {
            open_script_upload(name.c_str(), 'w');
            write_script_upload("x = 1");
            close_script_upload();
        }
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(std::ifstream(dir.file("escape.lua")).good());
    EXPECT_FALSE(std::ifstream(scpt("~/escape.lua")).good());
    EXPECT_FALSE(std::ifstream(scpt("sub/escape.lua")).good());
    for (const std::string &name : names)
        EXPECT_NE(r.err.find("ERROR: creating lua file " + name + " in mode w"), std::string::npos)
            << r.err;
}

TEST_F(script_test, script_requests_are_for_administrators_and_are_logged)
{
    start();
    // Player 1 is no administrator: nothing runs, nothing is opened.
    receive_script_request(1, 9, "hacked = 1");
    receive_script_request(1, 7, "wnot_mine.lua");
    run_admin_script_line(1, "hacked = 2");
    EXPECT_EQ(exec_lua(0, "return hacked == nil"), 1);
    EXPECT_FALSE(script_upload_is_open());

    receive_script_request(admin_index, 9, "by_admin = Ind");
    EXPECT_EQ(exec_lua(0, "return by_admin"), admin_index);
    // For an open request the first letter is the mode and the rest the name: "wmine.lua" means
    // mode w on mine.lua.
    receive_script_request(admin_index, 7, "wmine.lua");
    receive_script_request(admin_index, 6, "x = 1");
    receive_script_request(admin_index, 8, "");
    // Reading the file only after the close request makes sure that buffered text has been
    // written.
    EXPECT_EQ(read_file(scpt("mine.lua")), "x = 1\n");

    std::string log = read_file(dir.file("quorvex.log"));
    EXPECT_NE(log.find("Script line by Player2: by_admin = Ind"), std::string::npos) << log;
    // The refused requests do leave a trace with the player's name, but not in the form of a line
    // that was run.
    EXPECT_NE(log.find("Player1"), std::string::npos);
    EXPECT_EQ(log.find("Script line by Player1"), std::string::npos);
}

// A script may tell a player how a monster takes damage; indices that name
// no player or no monster are ignored, not followed.
TEST_F(script_test, message_pain_from_a_script_checks_its_indices)
{
    start();
    // The pairs cover zero, negative, small and extreme indices for both arguments. Even 1, 1
    // names nobody here, as the test sets up no player and no monster.
    const char *calls[] = {
        "message_pain(1, 1, 5)", "message_pain(0, 0, 0)", "message_pain(-3, 40000, 7)",
        "message_pain(1, -1, -2147483648)", "message_pain(2147483647, 32767, 1)",
    };
    for (const char *c : calls)
        EXPECT_EQ(exec_lua(0, c), 0) << c;
    EXPECT_TRUE(admin_lines.empty());
    EXPECT_TRUE(printed.empty());
}
