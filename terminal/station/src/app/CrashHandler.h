#pragma once

#include <string>

// The in-process half of crash handling: handlers for SIGSEGV, SIGABRT, SIGBUS, SIGFPE and
// SIGILL on an alternate signal stack, and a terminate handler (uncaught exceptions, pure
// virtual calls). At a crash it does only async-signal-safe work: the stack's frames into
// "<guid>.dmp" and the process's memory map into "<guid>.maps" (no memory contents, so no
// secret), then fork and exec of the reporter program, which does the rest out of process;
// then the process ends with the crash's own signal. Everything the handler needs (names,
// paths, the reporter's arguments) is made at install time. One handler per process.
class CrashHandler {
public:
    struct Settings {
        std::string dumpFolder;   // the dumps' folder (made when missing)
        std::string reporter;     // full path of the reporter program; empty: no reporter
        std::string contextFile;  // the crash context the reporter reads (CrashContextFile)
    };

    // Installs the handlers; false when one is installed already or the folder cannot be made.
    static bool install(const Settings& settings);
    // Restores the handlers found at install.
    static void uninstall();
    static bool installed();

    // Changes the context file the reporter is told of (after the login). GUI thread.
    static void setContextFile(const std::string& path);
    // While set, a crash writes its dump and starts nothing (the user is switching).
    static void setQuiet(bool quiet);
    // Asked at a crash as well: a plain flag read (async-signal-safe), true for quiet.
    static void setQuietCheck(bool (*check)());

    // The dump's path of this run ("<folder>/<guid>.dmp"), made at install.
    static std::string dumpPath();
};
