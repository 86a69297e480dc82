#include "core/metaserver.h"

#include "core/files.h"
#include "core/log.h"
#include "core/runlevel.h"
#include "core/sock.h"
#include "data/config.h"
#include "player/player.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

int32_t meta_client_pid = 0;
int32_t meta_resolved = 0;
char meta_url[META_URL_SIZE];

// A fork that failed is tried again at the next report instead of ending the
// server: losing the metaserver listing is no reason to drop every player.
static bool meta_fork_failed = false;

static const char *const META_FILE = "metadata";
static const char *const META_FILE_NEW = "metadata.new";
static const char *const META_GAME = "<game>Quorvex RPG (not for beginners)</game>";

// Names, notes and host names are outside text: quotes and angle brackets
// would end an attribute or an element early, so they travel as entities.
static void append_escaped(std::string &out, const char *text)
{
    if (!text)
        return;
    for (const unsigned char *p = (const unsigned char *)text; *p; p++) {
        switch (*p) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\'': out += "&apos;"; break;
        case '"': out += "&quot;"; break;
        default:
            // Control bytes have no place in a one-line report.
            if (*p >= 0x20)
                out += (char)*p;
            break;
        }
    }
}

static std::string version_element()
{
    char v[64];
    std::snprintf(v, sizeof v, "<version>%d.%d.%d", 4, 4, 0);
    return std::string(v) + "development" + "</version></server>";
}

std::string build_meta_report(int kind)
{
    std::string out = "<server url='";
    append_escaped(out, meta_url);
    char port[32];
    std::snprintf(port, sizeof port, "%ld", (long)cfg.game_port);
    out += "' port='";
    out += port;
    out += "'";
    if (kind == REPORT_CLOSING) {
        out += " death='true'></server>";
        if (out.size() > META_REPORT_SIZE)
            out.resize(0);
        return out;
    }
    out += ">";

    std::string tail = std::string(META_GAME) + version_element();
    if (kind == REPORT_UPDATE) {
        out += "<notes>";
        append_escaped(out, cfg.server_notes);
        out += "</notes>";
        for (int i = 1; i <= NumPlayers && i < MAX_PLAYERS; i++) {
            const player_type *p = Players_real[i];
            if (!p)
                continue;
            if (is_hidden_dm(p))
                continue;
            std::string element = "<player>";
            append_escaped(element, p->basename);
            element += "</player>";
            // A crowd that would not fit is cut at a whole element, so the
            // report stays readable.
            if (out.size() + element.size() + tail.size() > META_REPORT_SIZE)
                break;
            out += element;
        }
    }
    out += tail;
    return out;
}

// Writes the whole report beside the old one and renames it over, so the
// reporter never reads half a report.
static bool write_meta_file(const std::string &text)
{
    unlink(META_FILE_NEW);
    int fd = open(META_FILE_NEW, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    if (write_exact(fd, text.data(), text.size()) != 0) {
        server_log("Meta Info NOT sent to the meta : write\n");
        close(fd);
        unlink(META_FILE_NEW);
        return false;
    }
    close(fd);
    if (rename(META_FILE_NEW, META_FILE) != 0) {
        server_log("Meta Info NOT sent to the meta : rename\n");
        unlink(META_FILE_NEW);
        return false;
    }
    server_log("Info sent to the meta\n");
    return true;
}

int report_to_metaserver(int kind)
{
    if (!cfg.report_to_meta)
        return 0;
    if (cfg.runlevel <= 3 || (cfg.runlevel >= RUNLEVEL_EDIT && cfg.runlevel < RUNLEVEL_UPDATE_FEW))
        return 0;

    if (!meta_resolved) {
        meta_resolved = 1;
        const char *name = cfg.bind_name && cfg.bind_name[0] ? cfg.bind_name : nullptr;
        if (name) {
            std::snprintf(meta_url, sizeof meta_url, "%s", name);
        } else {
            local_host_name(meta_url, sizeof meta_url);
        }
        struct in_addr address;
        if (!cfg.meta_address || !resolve_host_address(cfg.meta_address, &address)) {
            socket_error = SOCKET_ERROR_LOOKUP;
            meta_resolved = 0;
            return 0;
        }
    }

    std::string text = build_meta_report(kind);
    if (kind == REPORT_START)
        std::signal(SIGUSR1, SIG_IGN);

    server_log("Sending meta info...\n");
    if (!write_meta_file(text))
        return 0;

    if (meta_client_pid > 0) {
        int status = 0;
        pid_t r = waitpid(meta_client_pid, &status, WNOHANG | WUNTRACED);
        // ECHILD: the process is no child of ours any more (reaped
        // elsewhere); its id may belong to someone else by now.
        bool dead = (r == meta_client_pid && (WIFEXITED(status) || WIFSIGNALED(status))) ||
                    (r < 0 && errno == ECHILD);
        if (dead) {
            server_log("vantlet is dead, restarting it\n");
            meta_client_pid = 0;
            start_meta_client();
        }
    } else if (meta_fork_failed && kind != REPORT_CLOSING) {
        start_meta_client();
    }

    if (meta_client_pid > 0)
        kill(meta_client_pid, kind == REPORT_CLOSING ? SIGTERM : SIGUSR1);
    return 1;
}

void start_meta_client()
{
    if (!cfg.report_to_meta || meta_client_pid != 0)
        return;

    // Everything the child prints is prepared here: between fork and exec
    // the child only writes and execs.
    char cwd[81];
    if (!getcwd(cwd, sizeof cwd))
        cwd[0] = '\0';
    cwd[sizeof cwd - 1] = '\0';
    char in_line[100];
    int in_len = std::snprintf(in_line, sizeof in_line, "in %s\n", cwd);
    if (in_len < 0)
        in_len = 0;
    if (in_len >= (int)sizeof in_line)
        in_len = (int)sizeof in_line - 1;

    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = fork();
    if (pid < 0) {
        int e = errno;
        std::fprintf(stderr, "fork failed!\n");
        server_log("Cannot start the metaserver reporter (%s); trying again at the next report\n",
                   std::strerror(e));
        meta_fork_failed = true;
        return;
    }
    if (pid == 0) {
        // The reporter manages its own signals; it must not start with the
        // scheduler's timer signal or others blocked.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        ssize_t w = write(1, in_line, (size_t)in_len);
        (void)w;
        char prog[] = "./vantlet.rpg";
        char *argv[] = {prog, nullptr};
        char *envp[] = {nullptr};
        execve(prog, argv, envp);
        int e = errno;
        char line[200];
        int n = std::snprintf(line, sizeof line, "exec failed! [%d - %s]\n", e, std::strerror(e));
        if (n > 0) {
            w = write(1, line, (size_t)(n < (int)sizeof line ? n : (int)sizeof line - 1));
            (void)w;
        }
        _exit(-20 & 0xff);
    }
    meta_client_pid = pid;
    meta_fork_failed = false;
}
