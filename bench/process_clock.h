// What a Windows benchmark program reports about its own process: the time since the process
// was created, the processor time it has used, its peak working set, and the wall clock, which
// a script outside compares with its own clock from before it started the program.
#pragma once
#include <windows.h>

#include <psapi.h>

#include <cstdint>

inline uint64_t FileTimeTicks(const FILETIME& t) {
  return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

inline double MillisecondsSinceStart() {
  FILETIME created, exited, kernel, user, now;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  GetSystemTimeAsFileTime(&now);
  return static_cast<double>(FileTimeTicks(now) - FileTimeTicks(created)) / 10000.0;
}

// The wall clock in ms since 1970 (under Wine the Unix clock, as bash's EPOCHREALTIME reads it).
inline double UnixEpochMilliseconds() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return static_cast<double>(FileTimeTicks(now) - 116444736000000000ull) / 10000.0;
}

// User and kernel time of this process: on a loaded machine the fairer figure.
inline double CpuMilliseconds() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  return static_cast<double>(FileTimeTicks(kernel) + FileTimeTicks(user)) / 10000.0;
}

// The most memory the process has had in use at once, in MB (what Wine reports as the peak
// working set is the peak resident size).
inline double PeakMegabytes() {
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
  return static_cast<double>(memory.PeakWorkingSetSize) / 1048576.0;
}
