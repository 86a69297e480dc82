/*
 * Exercises start-up: the scripts loaded through init.lua define two counts, the registered
 * allocators receive them, and then finish_school and finish_spell run once per record. Further
 * tests check which Lua libraries scripts can reach, and read the generated binding code as text
 * to see that numbers and array indices go through the engine's own converters.
 */
#include "script_fixture.h"

#include "script/script_host.h"

#include <cstdlib>
#include <fstream>

// The allocators are plain functions that receive only a count, so what they record has to live
// outside the fixture. It outlasts a single test, which is why SetUp clears it.
static std::vector<int> school_allocations, spell_allocations;

static void alloc_schools(int16_t count)
{
    school_allocations.push_back(count);
}

static void alloc_spells(int16_t count)
{
    spell_allocations.push_back(count);
}

struct startup_test : script_test {
    void SetUp() override
    {
        script_test::SetUp();
        school_allocations.clear();
        spell_allocations.clear();
        // The allocators must be registered before a test calls start(), because the allocation
        // happens during start-up.
        script_set_spell_arrays(alloc_schools, alloc_spells);
    }
};

TEST_F(startup_test, counts_from_the_scripts_allocate_and_finish_each_record)
{
    start("__schools_num = 3; __tmp_spells_num = '2'; done = ''\n"
          "function finish_school(i) done = done .. 's' .. i .. ':' .. Ind .. ',' end\n"
          "function finish_spell(i) done = done .. 'p' .. i .. ',' end\n");
    EXPECT_EQ(school_allocations, std::vector<int>{3});
    EXPECT_EQ(spell_allocations, std::vector<int>{2});
    // All schools come before the spells, indices begin at 0, and Ind is 0 meanwhile. The count
    // '2' is text and is still taken as the number 2.
    EXPECT_EQ(eval_lua_string(0, "return done"), "s0:0,s1:0,s2:0,p0,p1,");
}

TEST_F(startup_test, missing_or_odd_counts_give_no_records)
{
    // In each case the allocators are still called, once each and with 0, so their owner gets a
    // defined empty size even when init.lua does not compile.
    const char *inits[] = {
        "function finish_school(i) error('never') end",   // no counts defined
        "__schools_num = -4; __tmp_spells_num = {}",      // negative, and no number
        "this is no script",                              // init.lua fails to compile
    };
    for (const char *init : inits) {
        school_allocations.clear();
        spell_allocations.clear();
        start(init);
        EXPECT_EQ(school_allocations, std::vector<int>{0}) << init;
        EXPECT_EQ(spell_allocations, std::vector<int>{0}) << init;
    }
    // Without init.lua at all the start-up still completes.
    std::remove(scpt("init.lua").c_str());
    // The state is closed and cleared by hand so that script_startup builds a new one with
    // init.lua gone.
    lua_close(script_state);
    script_state = nullptr;
    script_startup();
    EXPECT_EQ(exec_lua(0, "return 1 + 1"), 2);
}

TEST_F(script_test, without_an_array_owner_the_records_are_not_finished)
{
    // With no allocator registered there are no arrays to fill, so the count of 2 must not lead to
    // any finish_school call.
    start("__schools_num = 2\nfunction finish_school(i) finished = 1 end\n");
    EXPECT_EQ(exec_lua(0, "return finished == nil"), 1);
}

TEST_F(script_test, the_libraries_opened_exclude_native_code_loading)
{
    start();
    EXPECT_EQ(exec_lua(0, "return package == nil and require == nil"), 1);
    EXPECT_EQ(exec_lua(0, "return type(io.open) == 'function' and type(os.time) == 'function'"), 1);
    EXPECT_EQ(exec_lua(0, "return type(debug.traceback) == 'function' and type(table.insert) == 'function'"), 1);
    EXPECT_EQ(exec_lua(0, "return type(math.floor) == 'function' and type(string.format) == 'function'"), 1);
    // The sum is right only if the constants are visible to scripts as numbers; an undefined name
    // would raise an error and give 0.
    EXPECT_EQ(exec_lua(0, "return HOOK_CHAT + HOOK_NPCTEST + TRUE"), 32 + 51 + 1);
}

TEST(script_bindings, generated_code_uses_the_engine_converter_and_counts_from_one)
{
    std::ifstream in(binary_dir() + "/generated/server_bindings.cpp");
    ASSERT_TRUE(in.good());
    std::string line;
    int converted = 0;
    while (std::getline(in, line)) {
        EXPECT_EQ(line.find("tolua_tonumber"), std::string::npos) << line;
        if (line.find("tolua_index =") != std::string::npos) {
            // An index taken straight from Lua would count from one and miss the first element, so
            // each index assignment has to use the converter.
            EXPECT_NE(line.find("script_array_index("), std::string::npos) << line;
        }
        if (line.find("script_tonumber(") != std::string::npos)
            converted++;
    }
    // Without this check, a file with no conversions at all would pass the loop.
    EXPECT_GT(converted, 0);
}

TEST(script_bindings, the_generator_adjustment_lowers_array_indices)
{
    temp_dir dir;
    // A scalar field, an array field and a global array give the generator one case of each kind.
    write_file(dir.file("t.pkg"), "struct rec_type { unsigned char level; short arr[4]; };\n"
                                  "extern int table_of[101];\n");
    std::string cmd = "tolua++5.1 -L '" + source_dir() + "/server/script/tolua_adjust.lua' -n t -o '" +
                      dir.file("t.cpp") + "' '" + dir.file("t.pkg") + "' 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string out = read_file(dir.file("t.cpp"));
    EXPECT_EQ(out.find("tolua_tonumber"), std::string::npos);
    EXPECT_NE(out.find("tolua_index = script_array_index(tolua_S,2);"), std::string::npos);
    // Lua indices 1 to 101 become 0 to 100, so the bounds test must compare the lowered value with
    // 0 and 101.
    EXPECT_NE(out.find("if (tolua_index<0 || tolua_index>=101)"), std::string::npos);
    EXPECT_NE(out.find("self->level = ((unsigned char)  script_tonumber(tolua_S,2,0))"), std::string::npos);
}
