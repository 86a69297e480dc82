// The metaserver report: its text, its file, and the reporter started by the
// real server sending it to a metaserver on loopback.
#include "core/metaserver.h"
#include "data/config.h"
#include "player/player.h"
#include "support/fake_metaserver.h"
#include "console_client.h"

#include <chrono>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The end shared by the start and update reports. A closing report does without it.
const std::string TAIL = "<game>Quorvex RPG (not for beginners)</game>"
                         "<version>4.4.0development</version></server>";

// Gives a test default options, a fixed port and a host name written straight into meta_url, so
// that the text of a report can be compared whole without any name lookup. Players are entered in
// the global table and taken out again afterwards.
struct report_test : ::testing::Test {
    void SetUp() override
    {
        reset_server_opts();
        cfg.game_port = 18346;
        // Another test in this process may have reported already, which
        // resolves the address and the name once for the whole run.
        meta_resolved = 0;
        std::snprintf(meta_url, sizeof meta_url, "%s", "game.example.org");
    }
    void TearDown() override
    {
        meta_resolved = 0;
        // Player slots count from 1. The record is freed while the slot still points to it, and
        // NumPlayers is reset after the loop because it is the loop's bound.
        for (int i = 1; i <= NumPlayers; i++) {
            free_player_record(Players_real[i]);
            set_player_slot(i, nullptr);
        }
        NumPlayers = 0;
        reset_server_opts();
    }
    player_type *add_player(const char *basename, bool dm = false)
    {
        player_type *p = alloc_player_record();
        std::snprintf(p->basename, sizeof p->basename, "%s", basename);
        p->admin_dm = dm;
        // The count is raised first, so the new player lands in the slot just past the last one
        // and the table has no gaps.
        set_player_slot(++NumPlayers, p);
        return p;
    }
};

TEST_F(report_test, EachKindHasItsText)
{
    EXPECT_EQ(build_meta_report(REPORT_START),
              "<server url='game.example.org' port='18346'>" + TAIL);
    // The closing report has the death attribute and ends at once, without game or version.
    EXPECT_EQ(build_meta_report(REPORT_CLOSING),
              "<server url='game.example.org' port='18346' death='true'></server>");
    cfg.server_notes = "Friendly";
    add_player("Hero");
    add_player("Keeper", true);
    // With this option on, a player with admin_dm is left out of the list, so Hero appears and
    // Keeper does not. Once it is off, Keeper is listed as well.
    cfg.secret_dungeon_master = 1;
    EXPECT_EQ(build_meta_report(REPORT_UPDATE),
              "<server url='game.example.org' port='18346'><notes>Friendly</notes>"
              "<player>Hero</player>" + TAIL);
    cfg.secret_dungeon_master = 0;
    EXPECT_NE(build_meta_report(REPORT_UPDATE).find("<player>Keeper</player>"), std::string::npos);
}

TEST_F(report_test, ValuesCannotBreakTheReport)
{
    // The quote would end the url attribute and start a new one; the notes and the name try the
    // same with tags. Quote, angle brackets and ampersand must come out as entities, so a value
    // stays inside its own element or attribute.
    std::snprintf(meta_url, sizeof meta_url, "%s", "x' evil='1");
    cfg.server_notes = "</notes><player>Ghost</player>&";
    add_player("a<b>");
    std::string r = build_meta_report(REPORT_UPDATE);
    EXPECT_EQ(r, "<server url='x&apos; evil=&apos;1' port='18346'>"
                 "<notes>&lt;/notes&gt;&lt;player&gt;Ghost&lt;/player&gt;&amp;</notes>"
                 "<player>a&lt;b&gt;</player>" + TAIL);
}

TEST_F(report_test, ACrowdIsCutAtAWholeElement)
{
    // One element takes 8 + 15 + 9 = 32 bytes, so the full list would need 32000. The report has
    // to stay within META_REPORT_SIZE and still end in the complete tail, with a closed player
    // element right before it.
    for (int i = 0; i < 1000; i++)
        add_player("Abcdefghijklmno");
    std::string r = build_meta_report(REPORT_UPDATE);
    EXPECT_LE(r.size(), META_REPORT_SIZE);
    EXPECT_EQ(r.substr(r.size() - TAIL.size()), TAIL);
    EXPECT_NE(r.find("</player><game>"), std::string::npos);
}

TEST_F(report_test, TheFileIsPrivateAndNoReportAtClosedRunLevels)
{
    // The child changes its working directory, since the report file is written under a relative
    // name, and that change must not reach the other tests. Its exit status tells which step
    // failed.
    child_result r = run_in_child([] {
        temp_dir d;
        if (chdir(d.path.c_str()) != 0)
            _exit(3);
        cfg.meta_address = "127.0.0.1";
        cfg.bind_name = "bound.example.org";
        // At run level 1024 the call returns 0 and leaves no file. This has to be tried before the
        // successful report, which creates the file.
        cfg.runlevel = 1024;
        if (report_to_metaserver(REPORT_UPDATE) != 0 || access("metadata", F_OK) == 0)
            _exit(4);
        cfg.runlevel = 6;
        if (report_to_metaserver(REPORT_START) != 1)
            _exit(5);
        struct stat st;
        // The permission bits must be exactly 0600: the owner may read and write, nobody else has
        // access.
        if (stat("metadata", &st) != 0 || (st.st_mode & 0777) != 0600)
            _exit(6);
        std::string text = read_file("metadata");
        // The configured bind name takes the place of the name that SetUp put into meta_url.
        if (text.find("url='bound.example.org'") == std::string::npos)
            _exit(7);
        _exit(0);
    });
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

TEST_F(report_test, AnUnresolvableMetaserverMeansNoReport)
{
    child_result r = run_in_child([] {
        temp_dir d;
        if (chdir(d.path.c_str()) != 0)
            _exit(3);
        // The top-level name "invalid" is reserved and never resolves. After the failed lookup
        // meta_resolved must still be 0, so the failure does not count as the one lookup of the
        // run, and no file may be left behind.
        cfg.meta_address = "no-such-host.invalid";
        if (report_to_metaserver(REPORT_START) != 0 || meta_resolved != 0)
            _exit(4);
        _exit(access("metadata", F_OK) == 0 ? 5 : 0);
    });
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

// The reporter also resends the file every 15 seconds, so a report is
// looked for among all that arrived.
bool wait_for_report(fake_metaserver &meta, const std::string &text, int timeout_ms = 25000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // Waits until at least n reports have arrived and looks at the nth, so none is skipped however
    // many come in at once. The default of 25 seconds leaves room for a resend after 15.
    for (size_t n = 1; std::chrono::steady_clock::now() < end; n++) {
        if (!meta.wait_for_reports(n, timeout_ms))
            return false;
        if (meta.reports()[n - 1] == text)
            return true;
    }
    return false;
}

// The server starts the reporter without arguments, so it sends to its
// built-in host: the metaserver must be 127.0.0.1:8800.
TEST(MetaserverProcess, StartUpdateAndClosingReportsArrive)
{
    fake_metaserver meta("127.0.0.1");
    // The port is fixed, so when another program holds it the test is skipped and does not fail.
    if (!meta.listening())
        GTEST_SKIP() << "127.0.0.1:8800 is taken";
    game_server_process s;
    s.extra_config = "REPORT_TO_METASERVER = true\nMETA_ADDRESS = 127.0.0.1\n"
                     "BIND_NAME = quorvex.test\n";
    ASSERT_TRUE(s.start()) << s.log();
    // Another server on this machine may report to the same port (a second
    // test run): ours is looked for among the reports.
    std::string port = std::to_string(s.game_port);
    EXPECT_TRUE(wait_for_report(meta, "<server url='quorvex.test' port='" + port + "'>" + TAIL,
                                20000))
        << s.log();

    // A character joining sends an update that lists him.
    proto_client c;
    // The steps have to come in this order: the handshake, an empty login to get the account's
    // characters, a login with a name to choose one, and the play packet that brings the character
    // in. The update is expected after the last.
    ASSERT_TRUE(c.connect_to(s.game_port));
    ASSERT_TRUE(c.handshake("alice", "Alice", "pw"));
    ASSERT_TRUE(c.send(login_packet("")));
    int not_admin = -1;
    std::vector<character_entry_type> chars;
    ASSERT_TRUE(c.read_account(&not_admin, &chars));
    ASSERT_TRUE(c.send(login_packet("Hero:*?")));
    uint8_t choice = 0;
    ASSERT_TRUE(c.read_choice(&choice));
    ASSERT_TRUE(c.send(play_packet()));
    // The name was sent as "Hero:*?", and its three last characters arrive as underscores. Empty
    // notes still give an empty element here.
    EXPECT_TRUE(wait_for_report(meta, "<server url='quorvex.test' port='" + port +
                                          "'><notes></notes><player>Hero___</player>" + TAIL))
        << s.log();

    // The console's shutdown ends with the closing report.
    int fd = console_test_connect(s.console_port);
    packet_builder b;
    b.text("sesame").u8(16);
    send(fd, b.bytes.data(), b.bytes.size(), MSG_NOSIGNAL);
    // The console answers with the command's own byte, 16 or 0x10, before the server goes down.
    EXPECT_EQ(console_test_read(fd, 1), std::string(1, '\x10'));
    close(fd);
    s.wait_exit();
    EXPECT_TRUE(wait_for_report(
        meta, "<server url='quorvex.test' port='" + port + "' death='true'></server>"))
        << s.log();
}

}  // namespace
