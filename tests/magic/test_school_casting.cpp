// The gate in front of a school spell: which books, spells, items and
// directions reach the script, with exactly which values, and what the
// caster's own anti-magic refuses. A small init.lua of the test's own
// records what the engine calls.
#include "project_hit_fixture.h"

#include "core/memory.h"
#include "data/paths.h"
#include "magic/school.h"
#include "object/tval.h"
#include "script/script_host.h"

#include <sys/stat.h>

extern "C" {
#include <lua.h>
}

namespace {

const char *const fixture_init = R"(
calls = ''
function spell_in_book(sval, s)
    calls = calls .. 'in(' .. sval .. ',' .. s .. ')'
    if sval == 3 and s == 7 then return 1 end
    return 0
end
function spell(i) return 'record' .. i end
function cast_school_spell(i, s, record, nothing, args)
    calls = calls .. 'cast(' .. i .. ',' .. s .. ',' .. tostring(record) .. ',' .. tostring(nothing)
        .. ',' .. args.dir .. ',' .. args.book .. ',' .. args.item .. ',' .. args.aux .. ')'
    if args.aux == 99 then error('the spell fails') end
end
__schools_num = 2
__tmp_spells_num = 10
)";

class school_casting : public ProjectHitTest {
protected:
    player_type *c = nullptr;
    int book_kind = 0, custom_kind = 0, potion_kind = 0;
    void SetUp() override
    {
        ProjectHitTest::SetUp();
        mkdir(dir.file("scpt").c_str(), 0755);
        write_file(dir.file("scpt/init.lua"), fixture_init);
        string_release(lib_dir_scpt);
        lib_dir_scpt = string_duplicate(dir.file("scpt").c_str());
        script_set_spell_arrays(alloc_schools, alloc_spells);
        script_startup();
        c = character("Cass", 30, 30);
        book_kind = add_kind("Magic for Beginners", TV_BOOK, 3);
        custom_kind = add_kind("folio", TV_BOOK, SV_BOOK_ONE_SPELL);
        potion_kind = add_kind("potion", TV_POTION, 1);
        prepare_object(&c->inventory[0], book_kind);
        prepare_object(&c->inventory[1], custom_kind);
        c->inventory[1].pval = 4;
        prepare_object(&c->inventory[2], potion_kind);
    }
    void TearDown() override
    {
        lua_close(script_state);
        script_state = nullptr;
        script_set_spell_arrays(nullptr, nullptr);
        alloc_schools(0);
        alloc_spells(0);
        string_release(lib_dir_scpt);
        lib_dir_scpt = nullptr;
        ProjectHitTest::TearDown();
    }
    std::string calls()
    {
        std::string out = eval_lua_string(0, "return calls");
        run_lua_line(0, "calls = ''");
        return out;
    }
};

TEST_F(school_casting, the_script_arrays_take_the_scripts_counts)
{
    EXPECT_EQ(max_schools, 2);
    EXPECT_EQ(max_spells, 10);
    ASSERT_NE(spells, nullptr);
    EXPECT_EQ(spells[9].name, nullptr);
    EXPECT_EQ(spells[9].skill_level, 0);
    alloc_spells(-3);
    EXPECT_EQ(max_spells, 0);
    EXPECT_EQ(spells, nullptr);
}

TEST_F(school_casting, books_and_spells_that_reach_the_script)
{
    struct row {
        int book, spell, dir, item, aux;
        std::string calls;
        const char *said;   // null: nothing
    };
    const row rows[] = {
        // A custom book holds the spell of its pval: no question to the scripts.
        {1, 4, 5, -1, 0, "cast(1,4,record4,nil,5,1,-1,0)", nullptr},
        {1, 5, 5, -1, 0, "", "Ahah dont try to hack your client please :) :: sval 255"},
        // Another book asks whether the spell is in it.
        {0, 7, 3, 2, 17, "in(3,7)cast(1,7,record7,nil,3,0,2,17)", nullptr},
        {0, 6, 3, -1, 0, "in(3,6)", "Ahah dont try to hack your client please :) :: sval != 255"},
        {2, 7, 3, -1, 0, "", "Ahah dont try to hack your client please :) :: tval"},
        // Spell -1 runs the checks and casts nothing.
        {0, -1, -1, -1, 0, "in(3,-1)", "Ahah dont try to hack your client please :) :: sval != 255"},
    };
    for (const row &r : rows) {
        packet_capture cap;
        cast_spell_from_book(1, r.book, r.spell, r.dir, r.item, r.aux);
        EXPECT_EQ(calls(), r.calls) << r.book << " " << r.spell;
        EXPECT_EQ(messages_of(cap.bytes()), r.said ? std::vector<std::string>{r.said} : std::vector<std::string>{})
            << r.book << " " << r.spell;
    }
    // Each hack refusal is logged as well.
    std::string log = log_text();
    for (const char *what : {"(sval 255)", "(sval != 255)", "(tval)"})
        EXPECT_NE(log.find(std::string("$INTRUSION$ Spell book refused ") + what + "! Cast by Cass."),
                  std::string::npos)
            << what;
    // A custom book of pval -1 lets spell -1 through all checks: nothing runs.
    c->inventory[1].pval = -1;
    cast_spell_from_book(1, 1, -1, 5, -1, 0);
    EXPECT_EQ(calls(), "");
}

TEST_F(school_casting, impossible_values_are_refused_before_any_script)
{
    struct row {
        int book, spell, dir, item;
    };
    const row rows[] = {
        {23, 7, 5, -1}, {-1, 7, 5, -1}, {5, 7, 5, -1},    // outside the pack, an empty slot
        {0, 10, 5, -1}, {0, -2, 5, -1},                   // no such spell
        {0, 7, 5, 38}, {0, 7, 5, 6}, {0, 7, 5, -2},       // no such item, an empty slot
        {0, 7, 10, -1}, {0, 7, -2, -1}, {0, 7, 255, -1},  // no such direction
    };
    for (const row &r : rows) {
        packet_capture cap;
        cast_spell_from_book(1, r.book, r.spell, r.dir, r.item, 0);
        EXPECT_EQ(calls(), "") << r.book << " " << r.spell << " " << r.dir << " " << r.item;
        EXPECT_TRUE(messages_of(cap.bytes()).empty());
    }
    EXPECT_NE(log_text().find("$INTRUSION$ Bad book 23, spell 7, item -1 or direction 5! Cast by Cass."),
              std::string::npos);
    // Direction -1, an equipment slot and the last spell pass.
    prepare_object(&c->inventory[30], potion_kind);
    cast_spell_from_book(1, 0, 7, -1, 30, 0);
    EXPECT_EQ(calls(), "in(3,7)cast(1,7,record7,nil,-1,0,30,0)");
}

TEST_F(school_casting, own_anti_magic_and_the_away_state)
{
    c->afk = 1;
    struct row {
        int shell, field;
        const char *said;
    };
    for (const row &r : {row{1, 0, "Your anti-magic shell disrupts any magic attempts."},
                         row{0, 20, "Your anti-magic field disrupts any magic attempts."}}) {
        c->anti_magic = (int8_t)r.shell;
        c->antimagic = (uint8_t)r.field;
        packet_capture cap;
        cast_spell_from_book(1, 1, 4, 5, -1, 0);
        EXPECT_EQ(messages_of(cap.bytes()), std::vector<std::string>{r.said});
        EXPECT_EQ(c->afk, 1);   // refused before the away state is touched
        EXPECT_EQ(calls(), "");
    }
    c->anti_magic = 0;
    c->antimagic = 0;
    // A cast that passes brings him back, even when the script then fails.
    cast_spell_from_book(1, 1, 4, 5, -1, 99);
    EXPECT_EQ(c->afk, 0);
    EXPECT_EQ(calls(), "cast(1,4,record4,nil,5,1,-1,99)");
    // A book another player owns is refused by its owner test.
    c->inventory[1].owner = 555;
    packet_capture cap;
    cast_spell_from_book(1, 1, 4, 5, -1, 0);
    EXPECT_EQ(messages_of(cap.bytes()), std::vector<std::string>{"You must be the owner in order to use it."});
    EXPECT_EQ(calls(), "");
}

} // namespace
