// The save writer: files handed over by the game loop reach the disk whole,
// the newest bytes of a file win, a failure keeps the old file and says so,
// an orderly exit writes the queue out and a kill leaves old or new files.
#include "data/save_queue.h"

#include "player_file_fixture.h"

#include <algorithm>
#include <csignal>
#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::vector<uint8_t> bytes_of(const std::string &text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Version v of file i: large enough that a write takes a while, and every
// byte telling which version and file it belongs to.
std::string version_text(int i, int v, size_t size)
{
    std::string s = "file " + std::to_string(i) + " version " + std::to_string(v) + "\n";
    std::string out;
    while (out.size() < size)
        out += s;
    return out;
}

// Names in a directory, "." and ".." left out.
std::vector<std::string> names_in(const std::string &dir)
{
    std::vector<std::string> names;
    DIR *d = opendir(dir.c_str());
    if (!d)
        return names;
    while (struct dirent *e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
            names.push_back(e->d_name);
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

class SaveQueueTest : public PlayerFileTest {};

TEST_F(SaveQueueTest, ACharacterSavedAgainQuicklyEndsWithTheNewerFile)
{
    player_type *p = simple("Tester");
    for (int au = 1; au <= 40; au++) {
        p->au = au;
        ASSERT_TRUE(queue_player_save(1));
    }
    EXPECT_TRUE(wait_for_saves());
    EXPECT_EQ(saves_pending(), 0);
    ASSERT_TRUE(load("Tester"));
    EXPECT_EQ(Players_real[1]->au, 40);

    // A direct save after queued ones is the last word, whatever the writer
    // had still to do.
    p = Players_real[1];
    p->au = 41;
    ASSERT_TRUE(queue_player_save(1));
    p->au = 42;
    ASSERT_TRUE(save_player(1));
    EXPECT_TRUE(wait_for_saves());
    ASSERT_TRUE(load("Tester"));
    EXPECT_EQ(Players_real[1]->au, 42);
    for (const std::string &name : names_in(save_dir))
        EXPECT_EQ(name.find(".new"), std::string::npos) << name;
}

TEST_F(SaveQueueTest, ALoginReadsTheSaveStillWaitingInTheQueue)
{
    player_type *p = simple("Tester");
    p->au = 5;
    ASSERT_TRUE(save_player(1));
    // A leave: his file waits in the queue.
    hold_save_writer(true);
    Players_real[1]->au = 6;
    ASSERT_TRUE(queue_player_save(1));
    ASSERT_TRUE(load("Tester"));
    hold_save_writer(false);
    EXPECT_EQ(Players_real[1]->au, 6);
    // The writer has nothing older of his left to put over it.
    EXPECT_TRUE(wait_for_saves());
    ASSERT_TRUE(load("Tester"));
    EXPECT_EQ(Players_real[1]->au, 6);
}

TEST_F(SaveQueueTest, AFileForgottenBeforeItsRemovalIsNotWrittenAgain)
{
    hold_save_writer(true);
    std::string path = save_dir + "/gone";
    queue_save_file({path, "", bytes_of("late")});
    forget_queued_save(path);
    hold_save_writer(false);
    EXPECT_TRUE(wait_for_saves());
    EXPECT_EQ(access(path.c_str(), F_OK), -1);
}

TEST_F(SaveQueueTest, TheFatalSignalPathWritesTheFilesStillWaiting)
{
    const int files = 30;
    child_result r = run_in_child([&] {
        // The writer is stopped a few files in, the rest still waiting.
        for (int i = 0; i < files; i++) {
            if (i == 3)
                hold_save_writer(true);
            queue_save_file({save_dir + "/f" + std::to_string(i), "",
                             bytes_of(version_text(i, 1, 100000))});
        }
        if (saves_pending() < files - 4)
            _exit(20);
        halt_save_writer_for_signal();
        // Whatever the panic save writes after the halt goes straight in.
        queue_save_file({save_dir + "/f0", "", bytes_of("panic")});
        _exit(saves_pending() == 0 ? 0 : 21);
    });
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(read_file(save_dir + "/f0"), "panic");
    for (int i = 1; i < files; i++)
        EXPECT_EQ(read_file(save_dir + "/f" + std::to_string(i)), version_text(i, 1, 100000)) << i;
    EXPECT_EQ(names_in(save_dir).size(), (size_t)files);
}

TEST_F(SaveQueueTest, ManyFilesQueuedInTurnEachEndAtTheirLastVersion)
{
    for (int v = 1; v <= 5; v++)
        for (int i = 0; i < 8; i++)
            queue_save_file({save_dir + "/f" + std::to_string(i), "",
                             bytes_of(version_text(i, v, 20000))});
    EXPECT_TRUE(wait_for_saves());
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(read_file(save_dir + "/f" + std::to_string(i)), version_text(i, 5, 20000));
    EXPECT_EQ(names_in(save_dir).size(), 8u);

    // The previous file kept under a second name, as the world state keeps it.
    queue_save_file({save_dir + "/f0", save_dir + "/f0.old", bytes_of("newest")});
    EXPECT_TRUE(wait_for_saves());
    EXPECT_EQ(read_file(save_dir + "/f0"), "newest");
    EXPECT_EQ(read_file(save_dir + "/f0.old"), version_text(0, 5, 20000));
}

TEST_F(SaveQueueTest, AFailedWriteKeepsTheOldFileAndNamesIt)
{
    player_type *p = simple("Tester");
    p->au = 5;
    ASSERT_TRUE(save_player(1));
    std::string path = save_path("Tester");
    std::string before = read_file(path);

    // Made read-only, the directory takes no new file. Root writes there all
    // the same, so the save runs in a child that has given root up.
    child_result r = run_in_child([&] {
        if (chmod(save_dir.c_str(), 0555) != 0)
            _exit(11);
        if (geteuid() == 0) {
            if (chmod(dir.path.c_str(), 0711) != 0 || chown(save_dir.c_str(), 65534, 65534) != 0 ||
                setgid(65534) != 0 || setuid(65534) != 0)
                _exit(10);
        }
        Players_real[1]->au = 6;
        if (!queue_player_save(1))
            _exit(12);
        _exit(wait_for_saves() ? 13 : 0);
    });
    chmod(save_dir.c_str(), 0755);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(read_file(path), before);
    EXPECT_NE(log_text().find("Cannot create " + path + ".new"), std::string::npos) << log_text();
    EXPECT_NE(log_text().find(path + " is kept as it was"), std::string::npos) << log_text();
    ASSERT_TRUE(load("Tester"));
    EXPECT_EQ(Players_real[1]->au, 5);
}

TEST_F(SaveQueueTest, AnOrderlyExitWritesTheWholeQueueFirst)
{
    const int files = 60;
    child_result r = run_in_child([&] {
        // Held, the writer has surely written none of them when the exit
        // comes, however fast the disk.
        hold_save_writer(true);
        for (int i = 0; i < files; i++)
            queue_save_file({save_dir + "/f" + std::to_string(i), "",
                             bytes_of(version_text(i, 1, 50000))});
        // The way every stop of the server ends.
        std::exit(saves_pending() == files ? 0 : 20);
    });
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    for (int i = 0; i < files; i++)
        EXPECT_EQ(read_file(save_dir + "/f" + std::to_string(i)), version_text(i, 1, 50000)) << i;
    EXPECT_EQ(names_in(save_dir).size(), (size_t)files);
}

TEST_F(SaveQueueTest, StoppingTheWriterWritesTheQueueAndTheNextFileStartsItAgain)
{
    for (int i = 0; i < 20; i++)
        queue_save_file({save_dir + "/f" + std::to_string(i), "",
                         bytes_of(version_text(i, 1, 50000))});
    stop_save_writer();
    EXPECT_EQ(saves_pending(), 0);
    for (int i = 0; i < 20; i++)
        EXPECT_EQ(read_file(save_dir + "/f" + std::to_string(i)), version_text(i, 1, 50000)) << i;
    stop_save_writer();   // no writer: nothing to stop

    queue_save_file({save_dir + "/f0", "", bytes_of("after the stop")});
    EXPECT_TRUE(wait_for_saves());
    EXPECT_EQ(read_file(save_dir + "/f0"), "after the stop");
    stop_save_writer();
}

TEST_F(SaveQueueTest, AKillInTheMiddleOfTheQueueLeavesOldOrNewFiles)
{
    const int files = 40;
    const size_t size = 200000;
    for (int i = 0; i < files; i++)
        ASSERT_TRUE(write_save_file(
            {save_dir + "/f" + std::to_string(i), "", bytes_of(version_text(i, 1, size))}));

    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        for (int i = 0; i < files; i++)
            queue_save_file({save_dir + "/f" + std::to_string(i), "",
                             bytes_of(version_text(i, 2, size))});
        char c = 'q';
        if (write(ready[1], &c, 1) != 1)
            _exit(1);
        // Until killed; bounded all the same.
        for (int i = 0; i < 600 && saves_pending() > 0; i++)
            usleep(100000);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    // A few files in, most of the queue still waiting.
    for (int tries = 0; tries < 2000; tries++) {
        if (read_file(save_dir + "/f2") == version_text(2, 2, size))
            break;
        usleep(1000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);

    int newer = 0;
    for (int i = 0; i < files; i++) {
        std::string now = read_file(save_dir + "/f" + std::to_string(i));
        bool old_one = now == version_text(i, 1, size), new_one = now == version_text(i, 2, size);
        EXPECT_TRUE(old_one || new_one) << "file " << i << " is neither version whole";
        newer += new_one;
    }
    EXPECT_GT(newer, 0);
}

}  // namespace
