// The team that shares euklid's rows: every part of every job runs once,
// on as many threads as the team has, with a thread that joins late.
#include "process/team.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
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

TEST(Team, RunsEveryPartOnceAJob) {
    for (unsigned workers : {0u, 1u, 5u}) {
        Team team(workers);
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
    Team team(1);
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

TEST(Team, AvailableProcessorsAreAtLeastOne) { EXPECT_GE(available_processors(), 1u); }

} // namespace
