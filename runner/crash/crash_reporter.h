// The crash reporter: on a fatal signal (or a pure virtual call) of any thread it
// writes a readable report "Crash_<stamp>_<pid>_<tid>.txt" into KQLog/CrashDumps of
// the app-data folder, runs the handler it replaced, and lets the signal end the
// process. The report is built in static memory with async-signal-safe calls only.
#pragma once

#include <csignal>
#include <cstdint>

namespace runner {

// Installs the handlers. Safe to call more than once: a handler installed by someone
// else in between is kept as the one to run after the report.
void InstallCrashHandlers();

}  // namespace runner

namespace runner::crash {

inline constexpr std::uint32_t kAccessViolation = 0xC0000005;
inline constexpr std::uint32_t kInPageError = 0xC0000006;
inline constexpr std::uint32_t kIllegalInstruction = 0xC000001D;
inline constexpr std::uint32_t kFloatDivideByZero = 0xC000008E;
inline constexpr std::uint32_t kIntDivideByZero = 0xC0000094;
inline constexpr std::uint32_t kStackOverflow = 0xC00000FD;
inline constexpr std::uint32_t kBreakpoint = 0x80000003;
inline constexpr std::uint32_t kPureVirtualCall = 0xE0000001;
inline constexpr std::uint32_t kAbortSignal = 0xE0000003;

const char* ExceptionCodeName(std::uint32_t code);
// The name of a handled signal ("SIGSEGV"), "signal" for any other.
const char* SignalName(int signal);

// The crash folder prepared at install ("" before).
const char* CrashFolder();

}  // namespace runner::crash
