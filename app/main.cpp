#include "app/startup.h"

int main(int argc, char** argv) {
    return Startup_Run(argc, argv);
}
