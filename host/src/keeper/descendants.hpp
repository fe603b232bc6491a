#pragma once
// The keeper's view of what the agent started. The keeper is a child subreaper, so
// every descendant whose parent ends becomes its child: ending all its children,
// round after round, ends every descendant.

#include <sys/types.h>

#include <vector>

namespace veldrane::keeper {

// The processes whose parent is `parent`, read from /proc (zombies included).
std::vector<pid_t> children_of(pid_t parent);

// The parent's id from the text of /proc/PID/stat; -1 when it cannot be read. The
// command name in parentheses may itself hold blanks and parentheses.
pid_t parent_from_stat(const char* stat_text);

// What became of one reaped child.
struct Reaped {
  pid_t pid;
  int status;  // as waitpid reports it
};

// Kills every child with SIGKILL and reaps it, until no child is left; what the
// killed children started is reparented here and goes in the next round. Calls
// on_reaped for each reaped child. Killing only unreaped children of our own is
// safe: their ids cannot have passed to unrelated processes.
template <class OnReaped>
void end_all_children(pid_t self, OnReaped&& on_reaped);

// One round of end_all_children: false when there was no child left.
bool kill_children_once(pid_t self);

// Reaps children that have ended, without waiting (wait: block for the first one).
// Returns the reaped ones.
std::vector<Reaped> reap_children(bool wait);

template <class OnReaped>
void end_all_children(pid_t self, OnReaped&& on_reaped) {
  while (kill_children_once(self)) {
    for (const Reaped& r : reap_children(/*wait=*/true)) on_reaped(r);
  }
  for (const Reaped& r : reap_children(/*wait=*/false)) on_reaped(r);
}

}  // namespace veldrane::keeper
