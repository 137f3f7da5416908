// Start-up of several programs, each run as a fresh process, in a balanced order: the list
// A B C, then C B A, and so on (A B B A for two), so that no program always runs first.
// For each run: the time from just before the process is created to its first frame, the
// CPU time its threads used up to then (which other work on the machine does not inflate),
// the resident memory at that frame, and the peak resident memory of the whole process, read
// once it has run on for --settle ms after the frame (the work it puts off past the first
// frame counts) and then been stopped with SIGTERM.
//
// The first frame:
//   --x11        the X server's word (DISPLAY): the first Damage event on a window of the
//                program after that window's MapNotify; no probe inside the program.
//   --offscreen  QT_QPA_PLATFORM=offscreen, where no server sees the drawing: the paint probe
//                (LD_PRELOAD of --probe <library>) reports the end of the first paint.
//
// Usage: startup_bench (--x11 | --offscreen --probe LIB) --prefix NAME --runs N --warmup W
//                      --settle MS LABEL=COMMAND [LABEL=COMMAND ...]
// The first program is the one under test; the others are its floors. Prints, per program,
// "RESULT <prefix>_<label>_<figure> <median>" with the spread as comments, and per floor the
// median of the per-round ratios program / floor.

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

long long nowNs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

struct Program
{
    std::string label;
    std::vector<std::string> words;
};

struct Run
{
    double frameMs = -1;
    double cpuMs = 0; // CPU time of all its threads up to the first frame
    double rssAtFrameKb = 0;
    double peakKb = 0;
};

long statusKb(pid_t pid, const char *key)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/status", int(pid));
    FILE *f = std::fopen(path, "r");
    if (!f)
        return 0;
    char line[256];
    long value = 0;
    const size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, key, n) == 0 && line[n] == ':') {
            value = std::strtol(line + n + 1, nullptr, 10);
            break;
        }
    }
    std::fclose(f);
    return value;
}

// True once the process has ended (it is left to be reaped, with its accounting, by wait4).
bool exited(pid_t pid)
{
    siginfo_t info {};
    return waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// CPU time so far of every thread of the process (the scheduler's own account, in ns), or of
// the threads still alive: a figure that other work on the machine does not inflate.
double cpuMs(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/task", int(pid));
    double ns = 0;
    if (DIR *d = opendir(path)) {
        while (dirent *e = readdir(d)) {
            if (e->d_name[0] == '.')
                continue;
            char file[384];
            std::snprintf(file, sizeof file, "%s/%s/schedstat", path, e->d_name);
            if (FILE *f = std::fopen(file, "r")) {
                unsigned long long run = 0;
                if (std::fscanf(f, "%llu", &run) == 1)
                    ns += double(run);
                std::fclose(f);
            }
        }
        closedir(d);
    }
    return ns / 1e6;
}

xcb_connection_t *g_x = nullptr;
const xcb_query_extension_reply_t *g_damage = nullptr;

void setUpX()
{
    g_x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(g_x)) {
        std::fprintf(stderr, "startup_bench: no X display (DISPLAY=%s)\n", std::getenv("DISPLAY"));
        std::exit(1);
    }
    g_damage = xcb_get_extension_data(g_x, &xcb_damage_id);
    if (!g_damage || !g_damage->present) {
        std::fprintf(stderr, "startup_bench: the X server has no DAMAGE extension\n");
        std::exit(1);
    }
    free(xcb_damage_query_version_reply(g_x, xcb_damage_query_version(g_x, 1, 1), nullptr));
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(g_x)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(g_x, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(g_x);
}

// Waits for the first Damage on a window of the program after it was mapped. Windows are
// watched from their creation, so no drawing can slip between the map and the watch.
// Returns the time of that Damage, or -1 when the program ended or 30 s passed.
long long waitFirstDamage(pid_t pid)
{
    std::set<xcb_window_t> mapped;
    std::map<xcb_window_t, xcb_damage_damage_t> damages;
    long long frame = -1;
    const long long deadline = nowNs() + 30000000000LL;
    const int fd = xcb_get_file_descriptor(g_x);
    while (frame < 0 && nowNs() < deadline) {
        while (xcb_generic_event_t *e = xcb_poll_for_event(g_x)) {
            const uint8_t type = e->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                const auto *c = reinterpret_cast<xcb_create_notify_event_t *>(e);
                const xcb_damage_damage_t d = xcb_generate_id(g_x);
                xcb_damage_create(g_x, d, c->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                damages[c->window] = d;
                xcb_flush(g_x);
            } else if (type == XCB_MAP_NOTIFY) {
                mapped.insert(reinterpret_cast<xcb_map_notify_event_t *>(e)->window);
            } else if (type == g_damage->first_event + XCB_DAMAGE_NOTIFY) {
                const auto *d = reinterpret_cast<xcb_damage_notify_event_t *>(e);
                if (frame < 0 && mapped.count(d->drawable))
                    frame = nowNs();
            }
            free(e);
            if (frame >= 0)
                break;
        }
        if (frame >= 0)
            break;
        if (exited(pid))
            return -1;
        pollfd p { fd, POLLIN, 0 };
        poll(&p, 1, 20);
    }
    for (const auto &[w, d] : damages)
        xcb_damage_destroy(g_x, d); // errors for windows already gone are ignored
    xcb_flush(g_x);
    return frame;
}

// Drains what the X server still reports about the previous run.
void drainX()
{
    free(xcb_get_input_focus_reply(g_x, xcb_get_input_focus(g_x), nullptr));
    while (xcb_generic_event_t *e = xcb_poll_for_event(g_x))
        free(e);
}

bool g_x11 = true;
std::string g_probe;
int g_settleMs = 1500;

Run runOnce(const Program &p)
{
    if (g_x11)
        drainX();
    int fds[2] = { -1, -1 };
    if (!g_x11 && pipe2(fds, O_CLOEXEC) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    const long long t0 = nowNs();
    const pid_t pid = fork();
    if (pid == 0) {
        if (!g_x11) {
            dup2(fds[1], 3); // dup2 clears close-on-exec on the copy
            setenv("ZN4_PROBE_FD", "3", 1);
            setenv("ZN4_PROBE_T0", std::to_string(t0).c_str(), 1);
            setenv("LD_PRELOAD", g_probe.c_str(), 1);
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        } else {
            setenv("QT_QPA_PLATFORM", "xcb", 1);
        }
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2); // the programs' own messages (offscreen plugin notes) would swamp the report
        std::vector<char *> args;
        for (const std::string &w : p.words)
            args.push_back(const_cast<char *>(w.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    Run r;
    if (g_x11) {
        const long long frame = waitFirstDamage(pid);
        if (frame >= 0) {
            r.frameMs = double(frame - t0) / 1e6;
            r.cpuMs = cpuMs(pid);
            r.rssAtFrameKb = double(statusKb(pid, "VmRSS"));
        }
    } else {
        close(fds[1]);
        std::string out;
        char buf[256];
        pollfd pf { fds[0], POLLIN, 0 };
        while (out.find("RSS_KB") == std::string::npos && poll(&pf, 1, 30000) > 0) {
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0)
                break;
            out.append(buf, size_t(n));
        }
        close(fds[0]);
        if (const char *f = std::strstr(out.c_str(), "FRAME "))
            r.frameMs = std::atof(f + 6);
        r.cpuMs = cpuMs(pid); // read once the probe reported; a little after the frame itself
        if (const char *f = std::strstr(out.c_str(), "RSS_KB "))
            r.rssAtFrameKb = std::atof(f + 7);
    }
    // The program runs on for the work it puts off past its first frame.
    const long long settleEnd = nowNs() + static_cast<long long>(g_settleMs) * 1000000LL;
    while (nowNs() < settleEnd && !exited(pid))
        usleep(10000);
    kill(pid, SIGTERM);
    int status = 0;
    rusage ru {};
    wait4(pid, &status, 0, &ru);
    r.peakKb = double(ru.ru_maxrss);
    if (r.frameMs < 0) {
        std::fprintf(stderr, "startup_bench: %s showed no frame (status %d)\n", p.label.c_str(), status);
        std::exit(1);
    }
    return r;
}

double quantile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    if (v.empty())
        return 0;
    const double pos = q * double(v.size() - 1);
    const size_t i = size_t(pos);
    const double frac = pos - double(i);
    return i + 1 < v.size() ? v[i] * (1 - frac) + v[i + 1] * frac : v[i];
}

std::string g_prefix = "startup";

void report(const std::string &key, const std::vector<double> &v)
{
    std::printf("RESULT %s_%s %.4f\n", g_prefix.c_str(), key.c_str(), quantile(v, 0.5));
    std::printf("RESULT %s_%s_p10 %.4f\n", g_prefix.c_str(), key.c_str(), quantile(v, 0.1));
    std::printf("RESULT %s_%s_p90 %.4f\n", g_prefix.c_str(), key.c_str(), quantile(v, 0.9));
    std::printf("# %s_%s min %.3f max %.3f (n=%zu)\n", g_prefix.c_str(), key.c_str(), quantile(v, 0),
        quantile(v, 1), v.size());
}

std::vector<std::string> split(const char *command)
{
    std::vector<std::string> words;
    for (const char *p = command; *p;) {
        while (*p == ' ')
            ++p;
        const char *b = p;
        while (*p && *p != ' ')
            ++p;
        if (p > b)
            words.emplace_back(b, p);
    }
    return words;
}

} // namespace

int main(int argc, char **argv)
{
    int runs = 10, warmup = 1;
    std::vector<Program> programs;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&] {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "startup_bench: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return std::string(argv[++i]);
        };
        if (a == "--x11")
            g_x11 = true;
        else if (a == "--offscreen")
            g_x11 = false;
        else if (a == "--probe")
            g_probe = next();
        else if (a == "--prefix")
            g_prefix = next();
        else if (a == "--runs")
            runs = std::atoi(next().c_str());
        else if (a == "--warmup")
            warmup = std::atoi(next().c_str());
        else if (a == "--settle")
            g_settleMs = std::atoi(next().c_str());
        else if (const size_t eq = a.find('='); eq != std::string::npos)
            programs.push_back({ a.substr(0, eq), split(a.c_str() + eq + 1) });
        else {
            std::fprintf(stderr, "startup_bench: unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    if (programs.size() < 2 || (!g_x11 && g_probe.empty())) {
        std::fprintf(stderr,
            "usage: startup_bench (--x11 | --offscreen --probe LIB) [--prefix NAME] "
            "[--runs N] [--warmup W] [--settle MS] LABEL=COMMAND LABEL=COMMAND ...\n");
        return 2;
    }
    if (g_x11)
        setUpX();
    const size_t n = programs.size();
    std::vector<std::vector<Run>> results(n);
    for (int round = 0; round < warmup + runs; ++round) {
        std::vector<Run> these(n);
        for (size_t k = 0; k < n; ++k) {
            const size_t j = round % 2 ? n - 1 - k : k; // A B C, then C B A
            these[j] = runOnce(programs[j]);
        }
        if (round < warmup)
            continue;
        for (size_t j = 0; j < n; ++j)
            results[j].push_back(these[j]);
    }
    for (size_t j = 0; j < n; ++j) {
        std::vector<double> frame, cpu, rss, peak;
        for (const Run &r : results[j]) {
            frame.push_back(r.frameMs);
            cpu.push_back(r.cpuMs);
            rss.push_back(r.rssAtFrameKb);
            peak.push_back(r.peakKb);
        }
        const std::string l = programs[j].label;
        report(l + "_frame_ms", frame);
        report(l + "_cpu_ms", cpu);
        report(l + "_rss_at_frame_kb", rss);
        report(l + "_peak_kb", peak);
        if (j == 0)
            continue;
        std::vector<double> rf, rc, rp;
        for (size_t r = 0; r < results[0].size(); ++r) {
            rf.push_back(results[0][r].frameMs / results[j][r].frameMs);
            rc.push_back(results[0][r].cpuMs / results[j][r].cpuMs);
            rp.push_back(results[0][r].peakKb / results[j][r].peakKb);
        }
        report("ratio_frame_" + l, rf);
        report("ratio_cpu_" + l, rc);
        report("ratio_peak_" + l, rp);
    }
    std::printf("RESULT %s_runs %d\n", g_prefix.c_str(), runs);
    return 0;
}
