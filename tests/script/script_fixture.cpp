/*
 * Gives each test a script host over its own temporary directory. SetUp empties the recorders,
 * reopens the log there, points lib_dir_scpt at the scpt directory and installs the callbacks;
 * start() then writes init.lua and starts the host, so it needs SetUp first. The recorders are
 * static because the callbacks are free functions that have no fixture object.
 */
#include "script_fixture.h"

#include "core/log.h"
#include "core/memory.h"
#include "data/paths.h"
#include "script/hooks.h"
#include "script/script_host.h"

#include <sys/stat.h>

extern "C" {
#include <lua.h>
}

std::vector<std::string> script_test::admin_lines;
std::vector<std::pair<int, std::string>> script_test::printed;
int script_test::admin_index = 2;

static bool test_is_admin(int Ind)
{
    return Ind == script_test::admin_index;
}

static const char *test_name(int Ind)
{
    // Static, so the returned pointer outlives the call; the next call overwrites the text.
    static std::string name;
    name = "Player" + std::to_string(Ind);
    return name.c_str();
}

static void test_print(int Ind, const char *text)
{
    script_test::printed.emplace_back(Ind, text);
}

static void test_admin(const char *text)
{
    script_test::admin_lines.emplace_back(text);
}

void script_test::SetUp()
{
    admin_lines.clear();
    printed.clear();
    mkdir(dir.file("scpt").c_str(), 0755);
    log_close_all();
    log_open_at(dir.file("quorvex.log").c_str());
    // The old path is released before the pointer takes the new copy, or it would leak.
    string_release(lib_dir_scpt);
    lib_dir_scpt = string_duplicate(dir.file("scpt").c_str());
    script_set_player_access({test_is_admin, test_name, test_print, test_admin});
    script_set_spell_arrays(nullptr, nullptr);
}

void script_test::start(const char *init)
{
    // The host keeps its interpreter for the life of the process; when this
    // program runs several tests in one process each gets a new one.
    if (script_state) {
        lua_close(script_state);
        script_state = nullptr;
    }
    wipe_hooks();
    close_script_upload();
    if (init)
        write_file(scpt("init.lua"), init);
    else
        write_file(scpt("init.lua"), read_file(source_dir() + "/lib/scpt/init.lua"));
    script_startup();
}

void script_test::TearDown()
{
    close_script_upload();
    log_close_all();
}
