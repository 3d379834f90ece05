// Stands in for the desktop's opener (xdg-open) in the menu link tests: writes what it started
// with to the file named by SCORVANE_OPENER_RECORD, one item a line: "fd N" for each open
// descriptor, "pid N", "sid N", "arg TEXT" for each argument and "env NAME=VALUE" for each
// variable of its environment. Uses nothing but the C library, so it opens nothing on its own
// before it looks.
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

extern char** environ;

int main (int argc, char** argv)
{
    // The descriptors first, before the record file is opened.
    int descriptors[1024];
    int numDescriptors = 0;
    DIR* folder = opendir ("/proc/self/fd");
    if (folder == nullptr)
        return 2;
    const int own = dirfd (folder);
    while (const dirent* entry = readdir (folder))
    {
        if (entry->d_name[0] == '.')
            continue;
        const int descriptor = atoi (entry->d_name);
        if (descriptor != own && numDescriptors < 1024)
            descriptors[numDescriptors++] = descriptor;
    }
    closedir (folder);

    const char* recordPath = getenv ("SCORVANE_OPENER_RECORD");
    FILE* record = recordPath != nullptr ? fopen (recordPath, "w") : nullptr;
    if (record == nullptr)
        return 2;

    for (int i = 0; i < numDescriptors; ++i)
        fprintf (record, "fd %d\n", descriptors[i]);
    fprintf (record, "pid %d\nsid %d\n", (int) getpid(), (int) getsid (0));
    for (int i = 1; i < argc; ++i)
        fprintf (record, "arg %s\n", argv[i]);
    for (char** variable = environ; *variable != nullptr; ++variable)
        fprintf (record, "env %s\n", *variable);

    return fclose (record) == 0 ? 0 : 2;
}
