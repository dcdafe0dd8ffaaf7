// Which backend answers: the real one unless a test installed another.
#include "platform/dos/linux_backends.h"

namespace platform::dos {

namespace {
FileSystem* fileSystemInUse = nullptr;
Processes* processesInUse = nullptr;
Sound* soundInUse = nullptr;
} // namespace

FileSystem& fileSystem() {
    return fileSystemInUse ? *fileSystemInUse : linuxFileSystem();
}
void setFileSystem(FileSystem* replacement) {
    fileSystemInUse = replacement;
}
Processes& processes() {
    return processesInUse ? *processesInUse : linuxProcesses();
}
void setProcesses(Processes* replacement) {
    processesInUse = replacement;
}
Sound& sound() {
    return soundInUse ? *soundInUse : alsaSound();
}
void setSound(Sound* replacement) {
    soundInUse = replacement;
}

} // namespace platform::dos
