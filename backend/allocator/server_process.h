#pragma once
// One match-server process: started from an argument vector (never through a shell) in a
// process group of its own, so that stopping it also stops anything it started.

#include <sys/types.h>

#include <string>
#include <vector>

namespace chess::backend {

// Starts `argv[0]` with the arguments and this process's environment, in which `environment`
// ("NAME=VALUE" entries) replaces the variables of the same names; stdin and stdout/stderr go
// to /dev/null. Answers the process id, or -1 when it cannot be started.
pid_t StartProcess(const std::vector<std::string>& argv,
                   const std::vector<std::string>& environment = {});

// Whether the process has ended; reaps it when it has. Never blocks.
bool HasExited(pid_t pid);

// Kills the process group and reaps its leader. Blocks until the leader is gone.
void KillAndReap(pid_t pid);

// Asks the group to stop (SIGTERM), waits up to `graceMs` for the leader, then kills it.
void StopAndReap(pid_t pid, int graceMs);

// Whether the process runs and is the match server started with this server id: its
// arguments carry the id, so a process id taken over by another program is not mistaken.
bool IsServerProcess(pid_t pid, const std::string& serverId);

// Whether the process's parent runs the same program as this process does: a backend that
// started it and still runs. False once that parent is gone.
bool HasLiveBackendParent(pid_t pid);

// Kills a process that is not this process's child, and its group when it leads one.
void KillStranger(pid_t pid);

// Whether a UDP socket can bind the port on every interface right now.
bool IsUdpPortFree(int port);

}  // namespace chess::backend
