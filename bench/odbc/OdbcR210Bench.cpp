// Report R210 through the module's ODBC path against its embedded path, side by side in one
// run: `orbex-host r210 ... --pdf` on the busiest line over one year of a demo plant, once
// with --db FILE and once with --db "DSN=..." on the same file through the ODBC driver.
//
//   odbc_r210_bench [--samples N] [--dir PATH] [--runs R]
//       (default 1,000,000 samples; PATH/demo-N.orbex is built once and kept; 3 runs each)
//
// Times are those of the child processes (processor time, from the system's accounting of
// waited-for children) and the wall clock; medians.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "server/Demo.h"
#include "server/Session.h"
#include "server/sql/Calendar.h"

using namespace orbex;
using Clock = std::chrono::steady_clock;

namespace {

// User plus system time of all children that have ended and been waited for. The figure only
// grows, so run subtracts two readings to get one child's share.
double childrenCpu()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec)
           + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Time
{
    double wall = 0, cpu = 0;
};

// Starts the program named by the first argument, waits for it and returns its times. Children
// must run one at a time, or their processor times would mix.
Time run(const std::vector<std::string>& args)
{
    const double cpu = childrenCpu();
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // In the child: execv wants a null-terminated array of non-const pointers, and these point
        // into the strings of args. It returns only on failure; _exit then leaves without flushing
        // output buffers copied from the parent.
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    // The child's processor time is added to the children's total only once it has been waited
    // for, so this comes before the second reading.
    waitpid(pid, &status, 0);
    // A signal or a non-zero exit stops the benchmark, so no failed run enters a median. The raw
    // status is printed: exit code 127, a failed exec, usually shows as 32512.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "orbex-host failed (%d)\n", status);
        std::exit(1);
    }
    return {std::chrono::duration<double>(Clock::now() - start).count(), childrenCpu() - cpu};
}

// Each clock is sorted on its own, and an even count gives the upper middle value. At least one
// time is needed.
Time median(std::vector<Time> v)
{
    std::vector<double> w, c;
    for (const Time& t : v) {
        w.push_back(t.wall);
        c.push_back(t.cpu);
    }
    std::sort(w.begin(), w.end());
    std::sort(c.begin(), c.end());
    return {w[w.size() / 2], c[c.size() / 2]};
}

// Day first, as in 09/03/2024 for the last day used below; this is the form passed to --from and
// --to.
std::string date(double days)
{
    const server::sql::DateParts p = server::sql::civilParts(days);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", p.day, p.month, p.year);
    return buffer;
}

} // namespace

int main(int argc, char** argv)
{
    long samples = 1000000;
    int runs = 3;
    std::string dir = std::filesystem::temp_directory_path() / "orbex_odbc_r210_bench";
    // Options are read in pairs of name and value. An unknown name is skipped with its value, and
    // a last name without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--samples"))
            samples = std::atol(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--dir"))
            dir = argv[i + 1];
        else if (!std::strcmp(argv[i], "--runs"))
            runs = std::atoi(argv[i + 1]);
    }
    std::filesystem::create_directories(dir);
    // The sample count is part of the name, so each size has its own file. A file that exists is
    // used as it is; delete it to have it rebuilt.
    const std::string file = dir + "/demo-" + std::to_string(samples) + ".orbex";
    const double lastDay = server::sql::dayNumber(2024, 3, 9);
    if (!std::filesystem::exists(file)) {
        server::DemoOptions options;
        options.samples = samples;
        options.lastDay = lastDay;
        options.rolePassword = "bench";
        std::printf("building %s ...\n", file.c_str());
        server::createDemoDatabase(file, options);
    }
    // The busiest line over the year up to the last day, among those the window offers DEMO.
    auto session = server::Session::open(file, {"DEMO"});
    auto busiest = session->prepare(
        "select t.id_linha_producao, count(*) n from orbex_pcp.pre_etiqueta p, "
        "orbex_pcp.tabela_pcp t, orbex_pcp.linha_producao l where t.id_tabela_pcp = "
        "p.id_tabela_pcp and l.id_linha_producao = t.id_linha_producao and l.ativa = 1 and "
        "l.tipo_processo = 'D' and ORBEX.PERMISSAO_EMPRESA(l.codigo_empresa) = 1 and "
        "p.amostra = 'S' and p.data_criacao >= :desde group by t.id_linha_producao order by 2 "
        "desc");
    // Going back 364 days gives 365 days with both ends counted: 11/03/2023 to 09/03/2024.
    busiest->bindDate(0, lastDay - 364);
    busiest->execute();
    // Rows come with the highest count first, so only the first is needed. With no matching line
    // there is nothing to measure.
    if (!busiest->next())
        return 1;
    const std::string line = std::to_string(busiest->integer(0));
    const long lineSamples = long(busiest->integer(1));
    // The session is closed before the child processes open the same file.
    session.reset();

    std::ofstream(dir + "/odbcinst.ini") << "[Orbex]\nDriver=" ORBEX_ODBC_DRIVER_PATH "\n";
    std::ofstream(dir + "/odbc.ini") << "[ORBEXR210]\nDriver=Orbex\nDatabase=" << file << "\n";
    // The children inherit this environment through fork and exec, so the settings must be in
    // place before the first run.
    setenv("ODBCSYSINI", dir.c_str(), 1);
    setenv("ODBCINI", (dir + "/odbc.ini").c_str(), 1);
    setenv("ORBEX_PASSWORD", "bench", 1);
    setenv("ORBEX_ROLE_PASSWORD", "bench", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);

    const std::vector<std::string> filters = {"--line", line,         "--from", date(lastDay - 364),
                                              "--to",   date(lastDay)};
    // Builds one command line. The filters are shared, so the two paths differ only in how the
    // database is named and where the PDF goes.
    auto args = [&](std::vector<std::string> db, const std::string& pdf) {
        std::vector<std::string> a = {ORBEX_HOST, "r210"};
        a.insert(a.end(), db.begin(), db.end());
        a.insert(a.end(), filters.begin(), filters.end());
        a.push_back("--pdf");
        a.push_back(pdf);
        return a;
    };
    std::vector<Time> embedded, odbc;
    // The two paths alternate, so that a slow spell of the machine is less likely to fall on one
    // alone.
    for (int i = 0; i < runs; ++i) {
        embedded.push_back(run(args({"--db", file, "--user", "DEMO"}, dir + "/file.pdf")));
        odbc.push_back(run(args({"--db", "DSN=ORBEXR210;UID=DEMO"}, dir + "/dsn.pdf")));
    }
    const Time e = median(embedded), o = median(odbc);
    std::printf("R210, line %s, %s to %s: %ld samples of %ld in the plant; median of %d runs\n",
                line.c_str(), date(lastDay - 364).c_str(), date(lastDay).c_str(), lineSamples,
                samples, runs);
    std::printf("  embedded path   %7.3f s processor  %7.3f s wall\n", e.cpu, e.wall);
    std::printf("  ODBC path       %7.3f s processor  %7.3f s wall\n", o.cpu, o.wall);
    // A ratio above 1 means the ODBC path took longer: 3 s against 2 s prints 1.50x.
    std::printf("  ODBC / embedded %7.2fx processor   %7.2fx wall\n", o.cpu / e.cpu,
                o.wall / e.wall);
    return 0;
}
