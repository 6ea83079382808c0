#include "tests/support/KillDuringWrites.h"

#include <cerrno>
#include <csignal>
#include <random>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace testsupport {

int RoundsLeftTornByKills(const std::function<void(int n)>& write, const std::function<bool()>& check, int rounds,
                          int maxDelayUs, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay(0, maxDelayUs);
    int torn = 0;
    for (int round = 0; round < rounds; ++round) {
        // The delay counts from the child's first write, not from the fork:
        // a large process takes a while to start.
        int started[2];
        if (::pipe(started) != 0)
            return rounds;
        const pid_t parent = ::getpid();
        const pid_t child = ::fork();
        if (child < 0) {
            ::close(started[0]);
            ::close(started[1]);
            return rounds; // no round could be judged
        }
        if (child == 0) {
            // The child writes until it is killed: should the test itself be
            // killed first (a time-out, an interrupted run), the child goes
            // with it rather than writing on for ever.
            if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
                ::_exit(1);
            ::close(started[0]);
            const char go = 'g';
            if (::write(started[1], &go, 1) != 1)
                ::_exit(1);
            try {
                for (int n = 0;; ++n)
                    write(n);
            } catch (...) {
            }
            ::_exit(0);
        }
        ::close(started[1]);
        char go = 0;
        while (::read(started[0], &go, 1) < 0 && errno == EINTR) {
        }
        ::close(started[0]);
        const int us = delay(random);
        timespec pause{us / 1000000, long(us % 1000000) * 1000};
        while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
        }
        ::kill(child, SIGKILL);
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        if (!check())
            ++torn;
    }
    return torn;
}

} // namespace testsupport
