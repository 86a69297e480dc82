/*
 * Runs the vantlet program as a child process and checks what it prints and what it sends to a
 * fake server on a loopback address. The child works in a temporary directory, where a file named
 * metadata supplies the text of its reports. SIGUSR1 prompts a report and SIGTERM ends the child,
 * so a test rewrites the file, signals, then waits for reports or captured output.
 */
#include "support/fake_metaserver.h"
#include "support/fixtures.h"

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The reporter running in a directory of its own, its output captured.
struct reporter {
    temp_dir dir;
    pid_t pid = -1;
    // Both paths are built from dir, which must stay declared above them: members are initialised
    // in declaration order.
    std::string out_path = dir.file("stdout"), err_path = dir.file("stderr");

    void start(const std::vector<std::string> &args)
    {
        std::string prog = binary_dir() + "/vantlet";
        pid = fork();
        if (pid == 0) {
            if (chdir(dir.path.c_str()) != 0)
                _exit(120);
            int o = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int e = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(o, 1);
            dup2(e, 2);
            std::vector<char *> argv{(char *)"vantlet.rpg"};
            for (const std::string &a : args)
                argv.push_back((char *)a.c_str());
            argv.push_back(nullptr);
            char *envp[] = {nullptr};
            execve(prog.c_str(), argv.data(), envp);
            // Reached only when execve fails. _exit skips the exit handlers and stdio buffers
            // copied from the test program.
            _exit(121);
        }
    }
    // Sends no signal itself, so the caller must have signalled the child or the wait may never
    // end. Clearing pid keeps the destructor off a process already reaped; death by a signal gives
    // -1.
    int stop_and_wait()
    {
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ~reporter()
    {
        // A failed ASSERT leaves the test with the child still running. The check matters: kill
        // with -1 would signal every process the user may signal.
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

// GTEST_SKIP returns from the enclosing function, so this belongs directly in a test body.
#define NEED(meta)                                                                                 \
    if (!(meta).listening())                                                                       \
    GTEST_SKIP() << "port 8800 is taken on " << (meta).address

TEST(Vantlet, ReportsAtStartOnSignalAndAtClose)
{
    fake_metaserver meta("127.0.0.71");
    NEED(meta);
    reporter r;
    write_file(r.dir.file("metadata"), "<server url=\"x\" port=\"18348\"></server>");
    r.start({"127.0.0.71"});
    ASSERT_TRUE(meta.wait_for_reports(1));
    EXPECT_EQ(meta.reports()[0], "<server url=\"x\" port=\"18348\"></server>");

    // Rewritten only once the first report is in, or that report could carry the new text.
    write_file(r.dir.file("metadata"), "second");
    kill(r.pid, SIGUSR1);
    // The signal's report and the regular report that follows the cut pause.
    ASSERT_TRUE(meta.wait_for_reports(3));
    EXPECT_EQ(meta.reports()[1], "second");

    write_file(r.dir.file("metadata"), "closing");
    kill(r.pid, SIGTERM);
    EXPECT_EQ(r.stop_and_wait(), 0);
    ASSERT_TRUE(meta.wait_for_reports(4));
    EXPECT_EQ(meta.reports().back(), "closing");
    EXPECT_EQ(read_file(r.out_path), "Corvane meta client started\n");
    EXPECT_EQ(read_file(r.err_path), "Meta client closing\n");
}

TEST(Vantlet, LongFileArrivesIntact)
{
    fake_metaserver meta("127.0.0.72");
    NEED(meta);
    reporter r;
    std::string text = std::string(20000, 'q') + "\n" + "tail line\n";
    write_file(r.dir.file("metadata"), text);
    r.start({"127.0.0.72"});
    ASSERT_TRUE(meta.wait_for_reports(1));
    EXPECT_EQ(meta.reports()[0], text);
}

TEST(Vantlet, MissingFileSendsNothing)
{
    fake_metaserver meta("127.0.0.73");
    NEED(meta);
    reporter r;
    r.start({"127.0.0.73"});
    ASSERT_TRUE(meta.wait_for_reports(1));
    EXPECT_EQ(meta.reports()[0], "");
}

TEST(Vantlet, RefusedConnectionIsReportedAndSurvived)
{
    reporter r;
    r.start({"127.0.0.74"}); // nothing listens there
    for (int i = 0; i < 100 && read_file(r.err_path).find("errno") == std::string::npos; i++)
        usleep(20000);
    kill(r.pid, SIGUSR1);
    // One refusal prints 47 bytes and two make 94, so this ends at the third message or after 100
    // polls of 20 ms.
    for (int i = 0; i < 100 && read_file(r.err_path).size() < 100; i++)
        usleep(20000);
    std::string err = read_file(r.err_path);
    std::string one = "Couldnt connect to 127.0.0.74, 8800\nerrno: 111\n";
    EXPECT_EQ(err.substr(0, one.size()), one);
    EXPECT_NE(err.find(one, one.size()), std::string::npos) << "still running after a refusal";
    kill(r.pid, SIGTERM);
    EXPECT_EQ(r.stop_and_wait(), 0);
}

TEST(Vantlet, UnknownHostIsReported)
{
    reporter r;
    r.start({"no-such-host.invalid"});
    for (int i = 0; i < 200 && read_file(r.err_path).empty(); i++)
        usleep(20000);
    EXPECT_EQ(read_file(r.err_path), "Couldnt convert no-such-host.invalid\n");
    kill(r.pid, SIGTERM);
    EXPECT_EQ(r.stop_and_wait(), 0);
}

} // namespace
