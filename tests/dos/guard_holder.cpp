// Takes the instance guard and reports the result code on stdout.
//   guard_holder hold    keeps the guard until stdin closes
//   guard_holder spawn   starts "sleep 60" (printing its pid), then exits:
//                        the child must not keep the guard alive
#include "platform/dos/dos.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    HEV hev = 0;
    APIRET rc = DosCreateEventSem("\\SEM32\\VELTRIX3.SEM", &hev, 0, FALSE);
    std::printf("%u\n", rc);
    if (std::strcmp(argv[1], "spawn") == 0) {
        // The write end closes on exec: EOF on the read end means the
        // child runs "sleep" and holds only what exec let it keep.
        int execDone[2];
        if (pipe2(execDone, O_CLOEXEC) != 0) return 3;
        pid_t child = fork();
        if (child == 0) {
            execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(execDone[1]);
        char c;
        while (read(execDone[0], &c, 1) > 0) {
        }
        std::printf("%d\n", static_cast<int>(child));
        std::fflush(stdout);
        return 0;
    }
    std::fflush(stdout);
    char c;
    while (read(0, &c, 1) > 0) {
    }
    return 0;
}
