// The knowledge screens: the temporary screens shown at once, the screens
// written to the player's information file, and the game's time of day.
#include "cmd/knowledge.h"
#include "core/files.h"
#include "data/config.h"
#include "data/paths.h"
#include "monster/monster_race.h"
#include "object/artifact.h"
#include "object/object_kind.h"
#include "object/tval.h"
#include "player/race_class.h"
#include "player/skills.h"
#include "social_fixture.h"
#include "support/fixtures.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Points the global race table and race names at members of the fixture, so a test can fill in the
// few races it needs. TearDown has to put the old pointers back before these members are gone.
class Knowledge : public SocialWorld {
protected:
    monster_race_type *saved_r_info = nullptr;
    char *saved_r_name = nullptr;
    monster_race_type races[MAX_R_IDX] = {};
    // Names are found by offset: the empty name at 0, Cave Bear at 1, Panther at 11 and Kobold at
    // 19. The rest of the array is zero from offset 26 on, which leaves room for a test to add
    // names.
    char names[64] = "\0Cave Bear\0Panther\0Kobold\0";
    std::string tmp;

    void SetUp() override
    {
        SocialWorld::SetUp();
        // The temporary directory lies inside the fixture's own directory, so temp_files() counts
        // what the screens leave there and nothing else.
        tmp = dir.file("tmp");
        ASSERT_TRUE(set_temp_directory(tmp.c_str()));
        saved_r_info = r_info;
        saved_r_name = r_name;
        r_info = races;
        r_name = names;
        // Races 160 and 198 are two that a druid is shown as learnt; 50 is an ordinary race. Their
        // symbols differ so that a filter by symbol can tell them apart.
        races[160].name = 1;
        races[160].d_char = 'q';
        races[160].level = 9;
        races[198].name = 11;
        races[198].d_char = 'f';
        races[198].level = 12;
        races[50].name = 19;
        races[50].d_char = 'k';
        races[50].level = 2;
    }
    void TearDown() override
    {
        r_info = saved_r_info;
        r_name = saved_r_name;
        // Done before the base class takes down its world, while the characters still name their
        // files. Characters are numbered from 1, and one that was never shown a file has an empty
        // name here.
        for (int i = 1; i <= NumPlayers; i++)
            if (Players_real[i] && Players_real[i]->infofile[0])
                unlink(Players_real[i]->infofile);
        SocialWorld::TearDown();
        set_temp_directory(nullptr);
    }
    // Reads the file the character was offered, so it is meaningful after a show_ call that set
    // special_file_type.
    std::string screen(player_type *p) { return read_file(p->shown_file); }
    // The files left in the temporary directory.
    int temp_files()
    {
        int n = 0;
        if (DIR *d = opendir(tmp.c_str())) {
            // Skipping names that start with a dot leaves out the entries for the directory itself
            // and its parent. A directory that cannot be opened counts as holding no files.
            while (dirent *e = readdir(d))
                if (e->d_name[0] != '.')
                    n++;
            closedir(d);
        }
        return n;
    }
};

TEST_F(Knowledge, KillCountsOfAFreshCharacterAndOfADruid)
{
    player_type *ann = add_character("Ann", 5);
    show_kill_counts(1, nullptr);
    // special_file_type is the sign that a file was offered to the player; without it the contents
    // would prove nothing.
    ASSERT_EQ(ann->special_file_type, 1);
    EXPECT_NE(screen(ann).find("Nothing so far."), std::string::npos);

    // A druid is shown his forms as learnt with no kills at all, whereas Kobold needs a kill to be
    // listed and stays out.
    ann->pclass = CLASS_DRUID;
    show_kill_counts(1, "");
    std::string s = screen(ann);
    EXPECT_NE(s.find("Cave Bear                      : 0 (learnt)"), std::string::npos) << s;
    EXPECT_NE(s.find("Panther                        : 0 (learnt)"), std::string::npos) << s;
    EXPECT_EQ(s.find("Kobold"), std::string::npos);

    // One symbol only, with the kills of an ordinary race.
    ann->pclass = 0;
    // Both races have kills, so Panther is missing because of the symbol alone, and the total is 3
    // rather than 4.
    ann->r_killed[50] = 3;
    ann->r_killed[198] = 1;
    show_kill_counts(1, "k");
    s = screen(ann);
    EXPECT_NE(s.find("Killed List for Monster Group 'k'"), std::string::npos);
    EXPECT_NE(s.find("(  50) Kobold                         : 3\n"), std::string::npos) << s;
    EXPECT_NE(s.find("Total : 3"), std::string::npos);
    EXPECT_EQ(s.find("Panther"), std::string::npos);
    ann->r_killed[50] = 0;
    ann->r_killed[198] = 0;
}

// The file's name is known once it was shown, so a link planted under that name must not lead the
// next write into another file. The screen has to move to a new name instead.
TEST_F(Knowledge, TheInformationFileIsNeverWrittenThroughALink)
{
    player_type *ann = add_character("Ann", 5);
    show_kill_counts(1, nullptr);
    // Copied because the next call puts another name into ann->infofile.
    std::string first = ann->infofile;
    ASSERT_FALSE(first.empty());
    // Someone puts a link where the file was.
    std::string victim = dir.file("victim");
    write_file(victim, "keep me\n");
    unlink(first.c_str());
    ASSERT_EQ(symlink(victim.c_str(), first.c_str()), 0);
    show_kill_counts(1, nullptr);
    EXPECT_EQ(read_file(victim), "keep me\n");
    // The content of the victim shows that nothing went through the link; the changed name shows
    // that the screen was still written, only elsewhere.
    EXPECT_NE(std::string(ann->infofile), first);
    EXPECT_NE(screen(ann).find("Nothing so far."), std::string::npos);
    // TearDown removes the file named in infofile, which is no longer this one, so the link is
    // removed by hand.
    unlink(first.c_str());

    // Without a temporary directory nothing can be written: nothing is offered.
    unlink(ann->infofile);
    // With the old name cleared and the flag at 0, a file offered after this could only come from
    // the call under test.
    ann->infofile[0] = '\0';
    ann->special_file_type = 0;
    set_temp_directory(nullptr);
    // Reading the messages also empties them, so the later check sees only what show_traps_known()
    // said.
    told(1);
    show_traps_known(1);
    EXPECT_EQ(ann->special_file_type, 0);
    EXPECT_EQ(told(1), "");
}

TEST_F(Knowledge, GameTimeTellsTheLineOfTheWindowOrAStrangeTime)
{
    add_character("Ann", 5);
    char *saved_text = lib_dir_text;
    // lib_dir_text is a plain char pointer, so it needs a writable buffer that lives through the
    // whole test. It is put back at the end, before text_dir goes out of scope.
    std::string text_dir = dir.path;
    lib_dir_text = &text_dir[0];
    // A D: line belongs to the S: line before it, and times are hours and minutes run together, so
    // 9000 lies beyond the last one, 2359. The whole-day row is the one that matches at whatever
    // time the test runs.
    struct time_case {
        const char *file;  // both time files hold it
        const char *line;  // what the third message holds
    } cases[] = {
        // No window covers any time of day.
        {"# none\nS:9000\nD:Never.\n", "It is a strange time."},
        // A window over the whole day; the D: before any S: is never offered.
        {"D:Too early.\nS:0000\nE:2359\nD:Any time at all.\n", "Any time at all."},
        // A window that E: closes before it opens.
        {"S:0000\nE:-1\nD:Closed.\n", "It is a strange time."},
    };
    for (const time_case &c : cases) {
        SCOPED_TRACE(c.file);
        // Both files get the same text, so the outcome does not depend on which of them is read.
        write_file(dir.file("timenorm.txt"), c.file);
        write_file(dir.file("timefun.txt"), c.file);
        told(1);
        tell_game_time(1);
        std::string said = told(1);
        EXPECT_NE(said.find("year of the third age."), std::string::npos);
        EXPECT_NE(said.find("The time is "), std::string::npos);
        EXPECT_NE(said.find(c.line), std::string::npos) << said;
    }
    // Without the files there is no third line.
    unlink(dir.file("timenorm.txt").c_str());
    unlink(dir.file("timefun.txt").c_str());
    told(1);
    tell_game_time(1);
    // A missing file is not the same as a file without a matching window: it gives no line, not
    // the strange time.
    EXPECT_EQ(told(1).find("strange"), std::string::npos);
    lib_dir_text = saved_text;
}

TEST_F(Knowledge, ThePlayerListHidesHostsAndTheSecretMaster)
{
    player_type *ann = add_character("Ann");
    player_type *bo = add_character("Bo");
    player_type *dm = add_character("Keeper");
    std::strcpy(ann->accountname, "annacct");
    std::strcpy(ann->hostname, "ann.example");
    std::strcpy(bo->accountname, "boacct");
    std::strcpy(bo->hostname, "bo.example");
    // Gives Bo the mark that is looked for as (I), which an ordinary player may see, unlike his
    // account and host.
    bo->inval = 1;
    dm->admin_dm = 1;
    // Keeper is hidden by this setting together with his admin_dm flag; an administrator still
    // sees him further down.
    cfg.secret_dungeon_master = 1;

    told(1);
    show_player_list(1, 0);
    std::string seen = told(1);
    EXPECT_NE(seen.find("Bo the"), std::string::npos) << seen;
    EXPECT_NE(seen.find("(I)"), std::string::npos);
    EXPECT_EQ(seen.find("boacct"), std::string::npos);
    // Both host names end in this word, so one search covers Ann's and Bo's.
    EXPECT_EQ(seen.find("example"), std::string::npos);
    EXPECT_EQ(seen.find("Keeper"), std::string::npos);
    // The list reaches the player as messages, and no temporary file may be left behind by it.
    EXPECT_EQ(temp_files(), 0);

    ann->admin_wiz = 1;
    show_player_list(1, 0);
    seen = told(1);
    EXPECT_NE(seen.find("boacct@bo.example"), std::string::npos) << seen;
    EXPECT_NE(seen.find("Keeper"), std::string::npos);
    EXPECT_NE(seen.find("Dungeon Wizard"), std::string::npos);
    EXPECT_EQ(temp_files(), 0);
}

// The marks beside a name share one bracket, in a fixed order: the
// player-killing mark first, then silence, away and privacy.
TEST_F(Knowledge, ThePlayerListMarksSilenceAwayAndPrivacyInOneBracket)
{
    // The first two fields choose the player-killing mark: with the rules off there is none, with
    // them on a pkill of PKILL_WISH gives PK and 0 gives SAFE. The other three each add a word.
    struct mark_case {
        int8_t pk_rules;
        uint16_t pkill;
        int8_t silent, afk, hidden;
        const char *marks;  // what stands between the title and the tag
    } cases[] = {
        {0, 0, 0, 0, 0, ""},
        {0, 0, 1, 0, 0, "   (Silent)"},
        {0, 0, 1, 1, 0, "   (Silent, AFK)"},
        {0, 0, 0, 1, 1, "   (AFK, Private mode)"},
        {0, 0, 1, 1, 1, "   (Silent, AFK, Private mode)"},
        {1, PKILL_WISH, 1, 0, 0, "   (PK, Silent)"},
        {1, 0, 0, 0, 1, "   (SAFE, Private mode)"},
    };
    player_type *ann = add_character("Ann");
    for (const mark_case &c : cases) {
        // Every field is set on each pass, so no mark carries over from the row before.
        cfg.use_pk_rules = c.pk_rules;
        ann->pkill = c.pkill;
        ann->silent_mode = c.silent;
        ann->afk = c.afk;
        ann->private_mode = c.hidden;
        char *text = nullptr;
        size_t size = 0;
        // The stream sets text and size reliably once it is closed, so they are read after
        // fclose(). The buffer comes from malloc and is freed after it has been copied into a
        // string.
        FILE *f = open_memstream(&text, &size);
        ASSERT_NE(f, nullptr);
        player_list_line(f, ann, false);
        std::fclose(f);
        std::string line(text, size);
        std::free(text);
        // The tag of the class colour follows the marks at once.
        size_t tag = line.find("\xff", 2);
        // The search starts at position 2, so a colour code at the very start of the line is not
        // taken for the one after the marks.
        ASSERT_NE(tag, std::string::npos) << line;
        std::string head = line.substr(0, tag);
        size_t n = std::strlen(c.marks);
        // Without this check a head shorter than the marks would make the unsigned subtraction
        // below wrap round, and substr() would throw.
        ASSERT_GE(head.size(), n) << line;
        EXPECT_EQ(head.substr(head.size() - n), c.marks) << line;
        // Comparing the end of the head cannot fail for an empty string, so the row without marks
        // is proved by there being no bracket at all.
        EXPECT_EQ(head.find('(') == std::string::npos, n == 0) << line;
    }
}

TEST_F(Knowledge, ArtifactsCarriedUnidentifiedStayHidden)
{
    artifact_type *saved_a = a_info;
    uint16_t saved_max = max_a_idx;
    artifact_type arts[4] = {};
    a_info = arts;
    max_a_idx = 4;
    // All three print the same name, so they are told apart by how often it appears and, for the
    // administrator, by index. The third is the one not known.
    for (int i = 1; i <= 3; i++) {
        arts[i].name_offset = 1;
        arts[i].existing = 1;
        arts[i].known = i != 3;
    }
    player_type *ann = add_character("Ann");
    player_type *bo = add_character("Bo");
    // Bo carries the second one unidentified.
    bo->inventory[0].k_idx = 1;
    bo->inventory[0].number = 1;
    // name1 ties the object to artifact 2. Nothing marks the object as identified, and that is
    // what hides the artifact.
    bo->inventory[0].name1 = 2;

    told(1);
    show_artifacts_seen(1, 0);
    std::string seen = told(1);
    size_t first = seen.find("The Unknown Artifact");
    ASSERT_NE(first, std::string::npos) << seen;
    // One line is left for an ordinary player: the second is carried unidentified and the third is
    // not known.
    EXPECT_EQ(seen.find("The Unknown Artifact", first + 1), std::string::npos) << seen;

    // An administrator sees every one not carried unidentified, with its
    // index and count.
    ann->admin_wiz = 1;
    show_artifacts_seen(1, 0);
    seen = told(1);
    EXPECT_NE(seen.find("(  1) (  1)     The Unknown Artifact"), std::string::npos) << seen;
    EXPECT_NE(seen.find("(  3) (  1)     The Unknown Artifact (unknown)"), std::string::npos);
    EXPECT_EQ(seen.find("(  2)"), std::string::npos);

    // Nothing existing: the empty text.
    for (artifact_type &a : arts)
        a.existing = 0;
    show_artifacts_seen(1, 0);
    EXPECT_NE(told(1).find("No artifacts are witnessed so far."), std::string::npos);
    EXPECT_EQ(temp_files(), 0);
    // The object is cleared before a_info is put back, since its name1 would then point into
    // another table.
    bo->inventory[0] = object_type{};
    a_info = saved_a;
    max_a_idx = saved_max;
}

TEST_F(Knowledge, TheScreensOfAFreshCharacter)
{
    // The row for the server settings has to stay last: the check after the loop reads the screen
    // that it left behind.
    player_type *ann = add_character("Ann", 5);
    struct screen_case {
        void (*show)(int Ind);
        const char *holds;
    } cases[] = {
        {show_traps_known, "======== known traps ========\n\nNothing so far.\n"},
        {show_house_list, "======== House List ========\nYou're homeless for now.\n"},
        {show_dungeons_towns, "The deepest/highest point you've ever reached: 0 ft (Lv 0)\n"},
        {show_server_settings, "======== Server Settings ========\n"},
    };
    for (const screen_case &c : cases) {
        // Reset so that each row has to offer its own file and cannot pass on the flag of the one
        // before.
        ann->special_file_type = 0;
        c.show(1);
        EXPECT_EQ(ann->special_file_type, 1);
        EXPECT_NE(screen(ann).find(c.holds), std::string::npos) << screen(ann);
    }
    // What only administrators read stays off a player's settings screen.
    EXPECT_EQ(screen(ann).find("Administrative"), std::string::npos);
    ann->admin_wiz = 1;
    show_server_settings(1);
    EXPECT_NE(screen(ann).find("==== Administrative or hidden settings ===="), std::string::npos);
}

TEST_F(Knowledge, KnownObjectsKeepToTheSymbol)
{
    object_kind_type *saved_k = k_info;
    char *saved_name = k_name;
    uint16_t saved_max = max_k_idx;
    object_kind_type kinds[4] = {};
    char kind_names[32] = "\0Amber Draught\0Blue Draught\0";
    k_info = kinds;
    k_name = kind_names;
    max_k_idx = 4;
    for (int k = 1; k <= 2; k++) {
        // Amber Draught starts at 1 and is 13 characters long, so its closing zero is at 14 and
        // Blue Draught starts at 15.
        kinds[k].name_offset = k == 1 ? 1 : 15;
        kinds[k].tval = TV_POTION;
        kinds[k].sval = (uint8_t)k;
        // The two kinds share a tval and differ in symbol, so a filter that went by tval would
        // list both and fail.
        kinds[k].symbol = k == 1 ? '!' : '?';
        kinds[k].flavoured = 1;
    }
    player_type *ann = add_character("Ann");
    ann->obj_aware[1] = ann->obj_aware[2] = 1;

    show_objects_known(1, "!");
    std::string s = screen(ann);
    EXPECT_NE(s.find("======== Objects known (!) ========\n"), std::string::npos) << s;
    EXPECT_NE(s.find("Amber"), std::string::npos) << s;
    EXPECT_EQ(s.find("Blue"), std::string::npos) << s;
    EXPECT_NE(s.find("Total : 1\n"), std::string::npos) << s;
    // The kinds were made known, not tried, so the second list has to say that it is empty.
    EXPECT_NE(s.find("======== Objects tried (!) ========\nNothing so far.\n"), std::string::npos);
    show_objects_known(1, nullptr);
    EXPECT_NE(screen(ann).find("Total : 2\n"), std::string::npos) << screen(ann);
    k_info = saved_k;
    k_name = saved_name;
    max_k_idx = saved_max;
}

TEST_F(Knowledge, UniquesNameTheirKillersButNeverTheHiddenMaster)
{
    // Three uniques seen: one killed by those in play, one by somebody gone,
    // one by nobody; an unseen one is not listed.
    std::strcpy(names + 26, "Grip");
    // Written after Kobold in the spare part of names, each five apart so that the zero after a
    // name of four letters is kept. Ghost ends at 45, well inside the 64.
    std::strcpy(names + 31, "Fang");
    std::strcpy(names + 36, "Wolf");
    std::strcpy(names + 41, "Ghost");
    int ids[] = {300, 301, 302, 303};
    int offsets[] = {26, 31, 36, 41};
    for (int i = 0; i < 4; i++) {
        races[ids[i]].name = (uint16_t)offsets[i];
        races[ids[i]].flags1 = RF1_UNIQUE;
        // Levels fall as the index rises: Grip 10, Fang 9, Wolf 8. The expected order is thus the
        // reverse of the table's, and a list left unsorted would fail.
        races[ids[i]].level = (int16_t)(10 - i);
        races[ids[i]].seen_count = i < 3;
    }
    // Fang has been killed according to the race's own count but by no character in play, which is
    // what gives Somebody; with both at zero, as for Wolf, it is Nobody.
    races[301].slain_total = 1;
    player_type *ann = add_character("Ann");
    player_type *dm = add_character("Keeper");
    dm->admin_dm = 1;
    ann->r_killed[300] = 1;
    // The hidden master has killed Grip as well, so his absence comes from hiding and not from
    // having no kill.
    dm->r_killed[300] = 1;
    told(1);
    show_unique_kills(1, 0);
    std::string seen = told(1);
    EXPECT_NE(seen.find("Grip has been killed by:"), std::string::npos) << seen;
    EXPECT_NE(seen.find("\xffG  Ann"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("Keeper"), std::string::npos);
    EXPECT_NE(seen.find("Fang has been killed by Somebody."), std::string::npos);
    EXPECT_NE(seen.find("Wolf has been killed by Nobody."), std::string::npos);
    EXPECT_EQ(seen.find("Ghost"), std::string::npos);
    // By level, lowest first.
    EXPECT_LT(seen.find("Wolf"), seen.find("Fang"));
    EXPECT_LT(seen.find("Fang"), seen.find("Grip"));
    EXPECT_EQ(temp_files(), 0);
    ann->r_killed[300] = dm->r_killed[300] = 0;
}

} // namespace
