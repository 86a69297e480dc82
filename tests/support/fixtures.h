// Shared test fixtures: temporary directories and running code in a child.
#pragma once

#include <functional>
#include <string>

// The directory for temporary files: $TMPDIR, or /tmp.
std::string temp_base();
// Removes a file or a directory with everything in it; true when it is gone.
bool remove_tree(const std::string &path);

// A fresh directory under the system's temporary directory, removed with its
// contents when the object goes out of scope, or when the process that made it
// ends by exit, a fatal signal or a sanitizer report.
struct temp_dir {
    std::string path;
    temp_dir();
    ~temp_dir();
    std::string file(const std::string &name) const { return path + "/" + name; }
    temp_dir(const temp_dir &) = delete;
    temp_dir &operator=(const temp_dir &) = delete;
};

struct child_result {
    int status;          // exit status as the parent sees it (0..255), -1 when killed
    std::string out;     // what the child wrote to standard output
    std::string err;     // what the child wrote to standard error
};

// Runs fn in a forked child with its standard output and error captured. The
// child's $TMPDIR is a directory removed once it has ended, however it ended.
child_result run_in_child(const std::function<void()> &fn);

// Runs fn in a forked child and kills it (SIGKILL) delay_ms after the child
// first calls tell_parent, so that the kill lands in work the child has
// surely begun. False when the child ended before it told, or never told.
bool kill_child_after_its_sign(const std::function<void()> &fn, int delay_ms);
// In a child of kill_child_after_its_sign: the sign; later calls do nothing.
void tell_parent();

std::string read_file(const std::string &path);
void write_file(const std::string &path, const std::string &text);
// The source tree and the build tree of this test run.
std::string source_dir();
std::string binary_dir();
