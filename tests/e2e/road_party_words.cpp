// The road among other players: two characters of the start town form a
// party, one kills the monster beside the arrival spot and both gain from
// it; a private line reaches its target and nobody else; an administrator's
// slash command is refused to an ordinary player and works for him.
#include "e2e/fight_town.h"
#include "e2e/town_walker.h"
#include "player/race_class.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using fight_town::ARRIVE_X;
using fight_town::ARRIVE_Y;

const char *const COMMAND_LIST = "please type '/help' for detailed help.";

// The fight town with the slime easy to hit and worth a good deal of
// experience, so that a share of it is whole points.
bool write_party_town(const std::string &lib)
{
    if (!fight_town::write_fight_town(lib, 1, "2d2"))
        return false;
    std::vector<std::string> races = fight_town::read_lines(lib + "/game/r_info.txt");
    bool changed = false;
    for (std::string &line : races)
        if (line == "W:0:1:1000:4") {
            line = "W:0:1:1000:40";
            changed = true;
        }
    return changed && fight_town::write_lines(lib + "/game/r_info.txt", races);
}

bool pack_holds(const std::string &seen, const std::string &name)
{
    for (const pack_entry &e : pack_of(seen))
        if (e.name.find(name) != std::string::npos)
            return true;
    return false;
}

// Whether the text comes after from within 15 seconds.
bool shows(walker &w, size_t from, const std::string &text)
{
    return w.read_for([&] { return w.seen.find(text, from) != std::string::npos; }, 15000);
}

// A chat line sent, and its answer read.
bool says(walker &w, const std::string &line, const std::string &answer)
{
    size_t mark = w.seen.size();
    return w.c.send(chat_packet(line)) && shows(w, mark, answer);
}

TEST(RoadPartyWords, APartySharesAKillPrivateWordsStayPrivateAdminWordsAreRefused)
{
    game_server_process s;
    s.copy_library = false;
    ASSERT_TRUE(write_party_town(s.dir.file("lib")));
    ASSERT_TRUE(s.start()) << s.log();
    // Validated accounts (a new one may talk only in public), one of them an
    // administrator's.
    for (const char *nick : {"Aldra", "Bexley"})
        ASSERT_TRUE(prepare_account(s.dir.path, nick, 0));
    ASSERT_TRUE(prepare_account(s.dir.path, "Carrow", ACC_ADMIN));

    // The two others come first and walk a few grids west, out of the way:
    // a player beside a monster fights it by himself. Then the fighter
    // arrives beside the slime (east of him).
    walker bw(s), rw(s);
    ASSERT_TRUE(enter_as(bw, "bexley", "Bexley", "Bexley")) << s.log();
    ASSERT_TRUE(bw.locate() && bw.walk_to(ARRIVE_Y, ARRIVE_X - 4, 20)) << bw.screen();
    ASSERT_TRUE(enter_as(rw, "carrow", "Carrow", "Carrow")) << s.log();
    ASSERT_TRUE(rw.locate() && rw.walk_to(ARRIVE_Y, ARRIVE_X - 3, 20)) << rw.screen();
    walker a(s);
    ASSERT_TRUE(enter_as(a, "aldra", "Aldra", "Aldra", CLASS_WARRIOR)) << s.log();
    ASSERT_TRUE(wield_from_pack(a.c, &a.seen, "Longsword", "You are wielding"))
        << pack_listing(pack_of(a.seen));
    ASSERT_TRUE(a.locate()) << a.screen();
    ASSERT_EQ(a.py, ARRIVE_Y);
    ASSERT_EQ(a.px, ARRIVE_X);
    walker &b = bw, &root = rw;

    ASSERT_TRUE(a.c.send(party_command(1, "Lanterns")));
    ASSERT_TRUE(a.c.send(party_command(2, "Bexley")));
    ASSERT_TRUE(shows(b, 0, "You've been added to party 'Lanterns'.")) << s.log();
    ASSERT_EQ(last_experience(a.seen), 0);
    ASSERT_EQ(last_experience(b.seen), 0);
    int32_t root_exp = last_experience(root.seen);

    // Blows east until the slime dies.
    size_t kill_at = std::string::npos, fight_from = a.seen.size();
    for (int round = 0; round < 60 && kill_at == std::string::npos; round++) {
        size_t mark = a.seen.size();
        packet_builder p;
        p.u8(PKT_WALK).u8(6);
        ASSERT_TRUE(a.c.send(p.bytes));
        ASSERT_TRUE(a.read_for([&] {
            return a.seen.find("You hit", mark) != std::string::npos ||
                   a.seen.find("You miss", mark) != std::string::npos;
        }, 5000)) << message_listing(a.seen.substr(fight_from)) << a.screen();
        a.read_for([&] { return a.seen.find("You have ", mark) != std::string::npos; }, 100);
        for (const char *t : {"You have slain", "You have destroyed", "You have killed"})
            kill_at = std::min(kill_at, a.seen.find(t, mark));
    }
    ASSERT_NE(kill_at, std::string::npos) << message_listing(a.seen.substr(fight_from));
    EXPECT_TRUE(a.read_for([&] { return last_experience(a.seen) > 0; }, 5000));
    EXPECT_TRUE(b.read_for([&] { return last_experience(b.seen) > 0; }, 5000))
        << "the partner's experience stayed at " << last_experience(b.seen);
    root.read_for([] { return false; }, 200);
    EXPECT_EQ(last_experience(root.seen), root_exp) << "the one outside the party gained";

    // A private line: the target has it before the sender's next public
    // line, the third player never.
    const std::string whisper = "\xffg[Bexley:Aldra]  well fought";
    const std::string after = "[Aldra] \xff" "B" "onwards";
    size_t b_mark = b.seen.size(), root_mark = root.seen.size();
    ASSERT_TRUE(a.c.send(chat_packet("Bexley: well fought")));
    ASSERT_TRUE(a.c.send(chat_packet("onwards")));
    ASSERT_TRUE(shows(b, b_mark, after)) << message_listing(b.seen.substr(b_mark));
    ASSERT_TRUE(shows(root, root_mark, after)) << message_listing(root.seen.substr(root_mark));
    EXPECT_NE(b.seen.find(whisper, b_mark), std::string::npos) << message_listing(b.seen.substr(b_mark));
    EXPECT_EQ(root.seen.find("well fought", root_mark), std::string::npos)
        << message_listing(root.seen.substr(root_mark));

    // An administrator's command: the ordinary player is shown the command
    // list and nothing happens; the administrator gets his wish.
    ASSERT_TRUE(says(b, "/wish 1", COMMAND_LIST)) << s.log();
    ASSERT_TRUE(says(b, "/time", "Current server time is ")) << s.log();
    EXPECT_FALSE(pack_holds(b.seen, "Gnawed Rib"));
    ASSERT_TRUE(root.c.send(chat_packet("/wish 1")));
    EXPECT_TRUE(root.read_for([&] { return pack_holds(root.seen, "99 Gnawed Ribs"); }, 15000))
        << pack_listing(pack_of(root.seen));
}

} // namespace
