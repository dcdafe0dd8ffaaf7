// idle_processes P T: starts P idle processes of T threads each, prints
// "ready P" once every one runs, and ends them all when its standard input
// closes (or when it ends itself: they die with it).
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int stopRead = -1;

// Every thread waits on the stop pipe; its end ends the process.
void* idle(void*) {
    char c;
    while (read(stopRead, &c, 1) > 0) {
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    const int processes = argc > 1 ? std::atoi(argv[1]) : 10;
    const int threads = argc > 2 ? std::atoi(argv[2]) : 1;
    int stop[2], ready[2];
    if (pipe(stop) != 0 || pipe(ready) != 0) return 1;
    stopRead = stop[0];
    int started = 0;
    for (; started < processes; ++started) {
        const pid_t pid = fork();
        if (pid < 0) {
            std::perror("fork");
            break;
        }
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() == 1) _exit(0); // the parent ended before the line above
            close(stop[1]);
            close(ready[0]);
            pthread_attr_t small;
            pthread_attr_init(&small);
            pthread_attr_setstacksize(&small, 64 * 1024);
            for (int t = 1; t < threads; ++t) {
                pthread_t th;
                if (pthread_create(&th, &small, idle, nullptr) != 0) _exit(2);
            }
            const char one = 1;
            if (write(ready[1], &one, 1) != 1) _exit(1);
            close(ready[1]);
            idle(nullptr);
            _exit(0);
        }
    }
    close(stop[0]);
    close(ready[1]);
    int up = 0;
    char b;
    while (up < started && read(ready[0], &b, 1) == 1)
        ++up;
    std::printf("ready %d\n", up);
    std::fflush(stdout);
    char buf[64];
    while (read(0, buf, sizeof buf) > 0) {
    }
    close(stop[1]);
    while (wait(nullptr) > 0) {
    }
    return up == processes ? 0 : 1;
}
