// The team that shares euklid's rows: every part of every job runs once,
// on as many threads as the team has, with a thread that joins late.
#include "process/team.h"
#include "support/emulator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <pthread.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace polygcd;

namespace {

struct Count {
    std::vector<std::atomic<int>> runs; // per part
    std::atomic<unsigned> parts_seen{0};
    explicit Count(unsigned n) : runs(n) {}
};

void count_part(const void *job, unsigned part, unsigned parts) {
    auto &c = *static_cast<Count *>(const_cast<void *>(job));
    c.runs[part] += 1;
    c.parts_seen = parts;
}

// A clock under which every part comes on time, so that the team always
// shares, whatever the machine's load.
std::int64_t on_time() { return 0; }

TEST(Team, RunsEveryPartOnceAJob) {
    for (unsigned workers : {0u, 1u, 5u}) {
        Team team(workers, Team::default_split_from, on_time);
        EXPECT_EQ(team.size(), workers + 1);
        for (int job = 0; job < 200; ++job) {
            Count c(workers + 1);
            team.run(count_part, &c);
            EXPECT_EQ(c.parts_seen, workers + 1);
            for (const auto &r : c.runs)
                ASSERT_EQ(r, 1) << "job " << job << ", workers " << workers;
        }
    }
}

// A thread that joins takes a part of each job from then on, until the
// team's owner dismisses it; one that joins after that returns at once.
TEST(Team, AJoinedThreadTakesPartsUntilDismissed) {
    Team team(1, Team::default_split_from, on_time);
    std::thread helper([&] { team.join(); });
    while (team.size() < 3)
        std::this_thread::yield();
    for (int job = 0; job < 200; ++job) {
        Count c(3);
        team.run(count_part, &c);
        for (const auto &r : c.runs)
            ASSERT_EQ(r, 1) << "job " << job;
    }
    team.dismiss();
    helper.join();
    EXPECT_EQ(team.size(), 2u);
    team.join(); // dismissed: returns at once
}

// The team's clock, scripted: the owner reads it at a job's start, when its
// own part is done, and when all are.
std::vector<std::int64_t> script;
std::size_t script_at = 0;
std::int64_t scripted_clock() { return script_at < script.size() ? script[script_at++] : 0; }

// The parts of a job cover it, each item once, in order, every part but
// the last a multiple of the alignment long, and part 0 (the calling
// thread's, with the inverse's steps) first.
TEST(Team, PartsCoverTheJobInAlignedPieces) {
    for (std::size_t n = 0; n <= 200; ++n)
        for (unsigned parts = 1; parts <= 9; ++parts) {
            SCOPED_TRACE(std::to_string(n) + " items in " + std::to_string(parts) + " parts");
            std::size_t next = 0;
            for (unsigned part = 0; part < parts; ++part) {
                const PartRange r = part_of(n, part, parts, 8);
                ASSERT_LE(r.begin, r.end);
                if (r.begin == r.end)
                    continue;
                EXPECT_EQ(r.begin, next);
                EXPECT_EQ(r.begin % 8, 0u);
                if (r.end != n) {
                    EXPECT_EQ((r.end - r.begin) % 8, 0u);
                }
                next = r.end;
            }
            EXPECT_EQ(next, n);
            if (n > 0) {
                EXPECT_EQ(part_of(n, 0, parts, 8).begin, 0u);
                EXPECT_GT(part_of(n, 0, parts, 8).end, 0u);
            }
        }
}

// Parts that come late (the owner waits for the others more than twice its
// own part) make the team work alone for a while, longer each time, and a
// job on time starts that count again; the first jobs after a while alone
// are not judged. The decision hangs on the clock it is given, not on the
// machine's speed.
TEST(Team, WorksAloneAWhileWhenThePartsComeLate) {
    Team team(1, Team::default_split_from, scripted_clock);
    const auto job = [&](std::int64_t own, std::int64_t waited) {
        script = {0, own, own + waited};
        script_at = 0;
        Count c(2);
        team.run(count_part, &c);
        return c.parts_seen.load();
    };
    const auto alone_jobs = [&] {
        int n = 0;
        for (; !team.sharing(); ++n) {
            Count c(2);
            team.run(count_part, &c);
            EXPECT_EQ(c.parts_seen, 1u);
        }
        return n;
    };
    // The first 4 jobs, at the start and after each while alone, are not
    // judged, however late their parts come.
    const auto warm_up = [&] {
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(job(10, 100), 2u);
            EXPECT_TRUE(team.sharing());
        }
    };
    warm_up();
    EXPECT_EQ(job(10, 20), 2u); // waited twice its own part: on time
    EXPECT_TRUE(team.sharing());
    EXPECT_EQ(job(10, 21), 2u); // more than twice: late, alone for a while
    EXPECT_FALSE(team.sharing());
    EXPECT_EQ(alone_jobs(), 256);
    warm_up();
    EXPECT_EQ(job(10, 25), 2u); // late again: twice as long
    EXPECT_EQ(alone_jobs(), 512);
    warm_up();
    EXPECT_EQ(job(10, 5), 2u); // on time: the count starts again
    EXPECT_EQ(job(10, 25), 2u);
    EXPECT_EQ(alone_jobs(), 256);
    // Late again and again: 256 jobs alone, doubling to the cap of 65536
    // (2^16, at the ninth late job in a row), and no further.
    warm_up();
    EXPECT_EQ(job(10, 5), 2u);
    const int expected[] = {256, 512, 1024, 2048, 4096, 8192, 16384, 32768, 65536, 65536, 65536};
    for (int alone : expected) {
        EXPECT_EQ(job(10, 25), 2u);
        EXPECT_EQ(alone_jobs(), alone);
        warm_up();
    }
}

// The child of KeepsTheWorkersItCouldStart: exits 0 when every job of the
// smaller team ran every part once.
[[noreturn]] void run_a_limited_team() {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, std::size_t{512} << 20);
    pthread_setattr_default_np(&attr);
    std::ifstream statm("/proc/self/statm");
    unsigned long pages = 0;
    statm >> pages;
    const rlim_t room = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{1200} << 20);
    const rlimit limit{room, room};
    setrlimit(RLIMIT_AS, &limit);
    Team team(8, Team::default_split_from, on_time);
    const unsigned size = team.size();
    bool every_part_once = size >= 1 && size < 9;
    for (int job = 0; job < 50; ++job) {
        Count c(size);
        team.run(count_part, &c);
        for (const auto &r : c.runs)
            every_part_once = every_part_once && r == 1;
    }
    std::fprintf(stderr, "team of %u\n", size);
    std::exit(every_part_once ? 0 : 1);
}

// Workers the system cannot start (here: an address space with room for two
// more thread stacks of 512 MiB) leave a smaller team, whose jobs still run
// every part once; the team neither hangs nor aborts. In a child process,
// which the limits cannot outlive.
TEST(TeamDeathTest, KeepsTheWorkersItCouldStart) {
#if defined(POLYGCD_SANITIZE) || defined(POLYGCD_TSAN)
    GTEST_SKIP() << "the sanitizers' shadow memory needs more address space than the limit leaves";
#endif
    if (emulated)
        GTEST_SKIP() << "qemu-aarch64 keeps address-space limits to itself: the system never "
                        "refuses the workers";
    testing::FLAGS_gtest_death_test_style = fresh_process_death_test_style();
    EXPECT_EXIT(run_a_limited_team(), testing::ExitedWithCode(0), "team of [1-8]\n");
}

TEST(Team, AvailableProcessorsAreAtLeastOne) { EXPECT_GE(available_processors(), 1u); }

} // namespace
