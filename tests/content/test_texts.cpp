// The texts of lib/text that the commands show, and a clean start-up of the
// real server on the shipped library: every slash command has its help line,
// every parchment kind its text, and nothing in the shipped data makes the
// server complain while it starts.
#include "support/fixtures.h"
#include "support/game_server_process.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string lib(const std::string &rel) { return source_dir() + "/lib/" + rel; }

std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l))
        out.push_back(l);
    return out;
}

// The command words a help file explains: every word that a line of it
// begins with, and every word after a bar on such a line ("/bed | /naked").
std::set<std::string> helped_words(const std::string &file)
{
    std::set<std::string> words;
    for (const std::string &l : lines_of(read_file(lib("text/" + file)))) {
        if (l.empty() || l[0] != '/')
            continue;
        std::istringstream in(l);
        std::string w;
        while (in >> w && (w[0] == '/' || w[0] == '|' || w[0] == '[' || w[0] == '<'))
            if (w[0] == '/')
                words.insert(w);
    }
    return words;
}

TEST(Texts, EverySlashCommandHasItsHelpLine)
{
    // The players' words, in the order the parser tests them, first form only.
    const std::vector<std::string> players = {
        "/rfe", "/bug", "/cookie", "/shout", "/ignchat", "/ignore", "/afk", "/page", "/dispose",
        "/tag", "/untag", "/cast", "/bed", "/dress", "/examine", "/refresh", "/target", "/recall",
        "/less", "/news", "/version", "/help", "/pkill", "/quest", "/feeling", "/monster",
        "/autotag", "/house", "/object", "/sip", "/fill", "/empty", "/dice", "/pet", "/unpet",
        "/deal", "/martyr", "/notep", "/noteg", "/notes", "/note", "/play", "/geinfo", "/gesign",
        "/bbs", "/time",
    };
    // The administrators' words after the gate ("/everhouse" only shows the list).
    const std::vector<std::string> admins = {
        "/lua", "/world", "/shutdown", "/shutempty", "/shutlow", "/val", "/ban", "/ipban",
        "/kick", "/mute", "/unmute", "/clear-level", "/clear-items", "/clear-extra", "/cp",
        "/geno-level", "/mkill-level", "/game", "/unstatic-level", "/treset", "/static-level",
        "/identify", "/artifact", "/unique", "/uninum", "/unizero", "/reload-config", "/wish",
        "/trap", "/enlight", "/equip", "/uncurse", "/purge", "/store", "/stnew", "/cheeze",
        "/respawn", "/log_u", "/noarts", "/debug-town", "/debug-stair", "/debug-dun",
        "/debug-pos", "/anotes", "/danote", "/anote", "/broadcast-anotes", "/reart", "/threaten",
        "/slap", "/deltown", "/counthouses", "/mblowdice", "/crash", "/citychown", "/fixchown",
        "/listhouses", "/rollchar", "/blink", "/tport", "/strathash", "/stratmap", "/strat",
        "/wipewild", "/findarts", "/debug-store", "/acclist", "/addnewdun", "/loadmap",
        "/minvcheck", "/erasechar", "/checkexpir", "/startev", "/stopev", "/pauseev", "/evnow",
        "/evinfo", "/partydebug", "/partyclean", "/meta",
    };
    auto player_help = helped_words("slash.hlp");
    auto admin_help = helped_words("slash_ad.hlp");
    for (const auto &w : players)
        EXPECT_TRUE(player_help.count(w)) << "slash.hlp has no line for " << w;
    for (const auto &w : admins)
        EXPECT_TRUE(admin_help.count(w)) << "slash_ad.hlp has no line for " << w;
    // Short forms that appear are the parser's own.
    for (const char *w : {"/ic", "/ig", "/dis", "/naked", "/dr", "/ex", "/ref", "/tar", "/rec",
                          "/ver", "/he", "/pk", "/que", "/fe", "/mo", "/at", "/ho", "/obj"})
        EXPECT_TRUE(player_help.count(w)) << "slash.hlp does not show " << w;
    // The client shows these files in an 80-column window.
    for (const char *f : {"slash.hlp", "slash_ad.hlp", "quorvex.hlp"})
        for (const std::string &l : lines_of(read_file(lib(std::string("text/") + f))))
            EXPECT_LE(l.size(), 79u) << f << ": " << l;
}

// Reading a parchment (class 8) shows the text file of its subtype.
TEST(Texts, EveryParchmentKindHasItsText)
{
    int parchments = 0;
    for (const std::string &l : lines_of(read_file(lib("game/k_info.txt")))) {
        int tval = 0, sval = 0;
        if (std::sscanf(l.c_str(), "I:%d:%d:", &tval, &sval) != 2 || tval != 8)
            continue;
        parchments++;
        std::string text = read_file(lib("text/book-" + std::to_string(sval) + ".txt"));
        EXPECT_GT(lines_of(text).size(), 2u) << "no text for parchment " << sval;
    }
    EXPECT_GE(parchments, 4);
}

// What the server writes while it starts on the shipped library: the lines
// that show a fault in the data (a kind without a flavour, a store that
// cannot fill its shelves, a script that fails) must not be among them.
TEST(Texts, CleanStartUpPrintsNoContentWarning)
{
    game_server_process s;
    ASSERT_TRUE(s.start()) << s.log();
    ASSERT_TRUE(s.wait_for_log("Finished house maintenance")) << s.log();
    ASSERT_NE(s.log().find("Object flavors initialized"), std::string::npos) << s.log();
    const std::vector<std::string> faults = {
        "has no flavour", "restocked", "rror", "arning", "ailed", "not found", "unknown",
        "invalid", "Invalid", "missing", "Missing", "stack traceback",
    };
    for (const std::string &l : lines_of(s.log()))
        for (const std::string &f : faults)
            EXPECT_EQ(l.find(f), std::string::npos) << l;
}

} // namespace
