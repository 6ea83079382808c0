// Kills a writer at random moments, for the files that must stay whole
// whatever happens to the program writing them: a child process runs the
// writer again and again until it is killed with SIGKILL at a random moment,
// and the test then looks at what is on the disk.
#pragma once

#include <functional>

namespace testsupport {

// Runs `rounds` rounds. In each, a forked child calls write(0), write(1),
// ... until it is killed after a random delay of up to maxDelayUs
// microseconds from its start (drawn from the seed); then check() judges the
// files. Answers the count of rounds it refused. The child never returns
// into the test: it is killed, or ends at once should write throw.
int RoundsLeftTornByKills(const std::function<void(int n)>& write, const std::function<bool()>& check, int rounds,
                          int maxDelayUs, unsigned seed = 1);

} // namespace testsupport
