// Runs two start-up programs in turn (A B A B ...), each as a fresh process, and reports
// for each: the time from just before the process is created to its first paint (the
// program prints it, measured against the --t0 clock reading this launcher passes), the
// whole process's wall time, and its peak resident memory as the kernel accounts it.
// Usage: startup_pair [--prefix NAME] <runs> <warmup> <"programA [args]"> <"programB [args]">
// Prints medians and the median of the pairwise ratios A/B as "RESULT <key> <value>".

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

long long nowNs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

struct Run
{
    double shownMs = -1;
    double wallMs = 0;
    double maxRssKb = 0;
    double rssAtShownKb = 0;
};

// `command` is a program path, optionally followed by arguments separated by spaces.
Run runOnce(const char *command)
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
    const char *program = words.front().c_str();
    int fds[2];
    if (pipe(fds) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    const long long t0 = nowNs();
    const std::string t0Text = std::to_string(t0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        std::vector<char *> args;
        for (std::string &w : words)
            args.push_back(w.data());
        args.push_back(const_cast<char *>("--t0"));
        args.push_back(const_cast<char *>(t0Text.c_str()));
        args.push_back(nullptr);
        execv(program, args.data());
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buf[512];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        out.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    rusage ru {};
    wait4(pid, &status, 0, &ru);
    Run r;
    r.wallMs = double(nowNs() - t0) / 1e6;
    r.maxRssKb = double(ru.ru_maxrss);
    if (const char *p = std::strstr(out.c_str(), "SHOWN "))
        r.shownMs = std::atof(p + 6);
    if (const char *p = std::strstr(out.c_str(), "RSS_KB "))
        r.rssAtShownKb = std::atof(p + 7);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || r.shownMs < 0) {
        std::fprintf(stderr, "startup_pair: %s failed (status %d): %s\n", command, status, out.c_str());
        std::exit(1);
    }
    return r;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : (v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
}

std::string g_prefix;

void report(const char *key, const std::vector<double> &v)
{
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    std::printf("RESULT %s_%s %.4f\n", g_prefix.c_str(), key, median(v));
    std::printf("# %s_%s min %.3f max %.3f (n=%zu)\n", g_prefix.c_str(), key, s.front(), s.back(), s.size());
}

} // namespace

int main(int argc, char **argv)
{
    std::string prefix = "startup";
    if (argc > 2 && std::strcmp(argv[1], "--prefix") == 0) {
        prefix = argv[2];
        argv += 2;
        argc -= 2;
    }
    if (argc != 5) {
        std::fprintf(stderr, "usage: startup_pair [--prefix NAME] <runs> <warmup> <programA> <programB>\n");
        return 2;
    }
    g_prefix = prefix;
    const int runs = std::atoi(argv[1]);
    const int warmup = std::atoi(argv[2]);
    std::vector<double> shownA, shownB, wallA, wallB, rssA, rssB, rssShownA, rssShownB, ratioShown, ratioRss;
    for (int i = 0; i < warmup + runs; ++i) {
        const Run a = runOnce(argv[3]);
        const Run b = runOnce(argv[4]);
        if (i < warmup)
            continue;
        shownA.push_back(a.shownMs);
        shownB.push_back(b.shownMs);
        wallA.push_back(a.wallMs);
        wallB.push_back(b.wallMs);
        rssA.push_back(a.maxRssKb);
        rssB.push_back(b.maxRssKb);
        rssShownA.push_back(a.rssAtShownKb);
        rssShownB.push_back(b.rssAtShownKb);
        ratioShown.push_back(a.shownMs / b.shownMs);
        ratioRss.push_back(a.maxRssKb / b.maxRssKb);
    }
    report("app_shown_ms", shownA);
    report("floor_shown_ms", shownB);
    report("app_wall_ms", wallA);
    report("floor_wall_ms", wallB);
    report("app_peak_rss_kb", rssA);
    report("floor_peak_rss_kb", rssB);
    report("app_rss_at_shown_kb", rssShownA);
    report("floor_rss_at_shown_kb", rssShownB);
    report("ratio_shown", ratioShown);
    report("ratio_peak_rss", ratioRss);
    std::printf("RESULT %s_runs %d\n", prefix.c_str(), runs);
    return 0;
}
