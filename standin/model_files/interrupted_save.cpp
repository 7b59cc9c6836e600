// A save cut short by a signal leaves no temporary file behind: the safe
// replace tells host_note_save_in_progress the name of its temporary file
// before it creates it and clears it once the file is renamed or removed,
// and the handlers remove that file (unlink is safe in a signal handler)
// before the program ends as the signal would have ended it.
#include "standin/standin.h"

#include <signal.h>
#include <string.h>
#include <unistd.h>

namespace {

enum {
    NAME_BUFFER = 4096 + 64,
};

// Written before the temporary file exists and cleared after it is gone,
// so that the handler never removes a file this process did not make.
char pending_name[NAME_BUFFER];
volatile sig_atomic_t pending = 0;

void end_on_signal(int number)
{
    if (pending)
        unlink(pending_name);
    // Ended as the signal ends a program, so that the exit status is the
    // usual one (128 + the signal's number, to a shell).
    signal(number, SIG_DFL);
    raise(number);
}

}  // namespace

void host_note_save_in_progress(const char *temporary)
{
    pending = 0;
    if (!temporary)
        return;
    const size_t length = strlen(temporary);
    if (length >= sizeof pending_name)
        return;
    memcpy(pending_name, temporary, length + 1);
    pending = 1;
}

void host_remove_interrupted_saves_on_signals()
{
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = end_on_signal;
    sigemptyset(&action.sa_mask);
    const int ending[] = {SIGINT, SIGTERM, SIGHUP};
    for (int number : ending)
        sigaddset(&action.sa_mask, number);
    for (int number : ending) {
        // A signal the program was started with ignored (nohup) stays so.
        struct sigaction old;
        if (sigaction(number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        sigaction(number, &action, nullptr);
    }
    signal(SIGPIPE, SIG_IGN);
}
