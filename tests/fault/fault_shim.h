#pragma once
// Failures injected into the system calls that saving goes through. This program defines
// write, pwrite, fsync, close, rename and linkat itself, so the core's calls come here
// first; each passes to the real call unless it is the one chosen to fail (with EIO).
namespace nibora::fault {

// Counts the calls from now on; the call numbered failAt (1-based) fails, 0: none fails.
void Arm(int failAt);
// Stops counting; returns how many calls were counted since Arm.
int Disarm();

}  // namespace nibora::fault
