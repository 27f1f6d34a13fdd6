/*
 * Turns a fatal signal or a pure virtual call into a text report, then lets the process end by
 * that signal or by an abort. InstallCrashHandlers does the work that needs the ordinary C library
 * in advance: it settles the folders, fills the zone table, sets an alternate stack and records
 * the handlers it replaces. At crash time the first caller to set g_busy reads the memory map,
 * fills a CrashEvent and passes it to WriteCrashReport, which builds the text section by section
 * in g_text_buffer and writes it out. The static buffers have no lock of their own: g_busy, set
 * once and not cleared, gives them a single user.
 */
#include "crash/crash_reporter.h"

#define UNW_LOCAL_ONLY
#include <libunwind.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "crash/crash_folder.h"
#include "crash/crash_text.h"
#include "crash/process_map.h"
#include "crash/zone_offsets.h"

#ifndef CORVANE_PRODUCT_NAME
// The build may define this and the version itself; both must be string literals, because the
// heading passes them to CrashText::Add.
#define CORVANE_PRODUCT_NAME "Corvane Durud"
#endif
#ifndef CORVANE_VERSION
#define CORVANE_VERSION "0.0.0"
#endif

namespace runner::crash {
namespace {

// JoinPath takes this as the size of its output without being told, so each buffer passed to it
// must be this large.
constexpr int kPathCapacity = 4096;
constexpr int kMaxFrames = 128;

struct SignalRow {
  int signal;
  const char* name;
};
// Drives both the installation and SignalName. A signal added here also needs a case in Classify,
// or its report keeps code 0 and prints UNKNOWN_EXCEPTION.
constexpr SignalRow kHandledSignals[] = {
    {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"}, {SIGILL, "SIGILL"},
    {SIGFPE, "SIGFPE"},   {SIGTRAP, "SIGTRAP"}, {SIGABRT, "SIGABRT"},
};

struct CodeRow {
  std::uint32_t code;
  const char* name;
};
constexpr CodeRow kExceptionNames[] = {
    {0xC0000005, "EXCEPTION_ACCESS_VIOLATION"},
    {0xC000008C, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
    {0x80000003, "EXCEPTION_BREAKPOINT"},
    {0x80000002, "EXCEPTION_DATATYPE_MISALIGNMENT"},
    {0xC000008E, "EXCEPTION_FLT_DIVIDE_BY_ZERO"},
    {0xC000001D, "EXCEPTION_ILLEGAL_INSTRUCTION"},
    {0xC0000006, "EXCEPTION_IN_PAGE_ERROR"},
    {0xC0000094, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
    {0xC00000FD, "EXCEPTION_STACK_OVERFLOW"},
    {0xC0000409, "STATUS_FAIL_FAST_EXCEPTION"},
    {0xE0000001, "APPLICATION_PURE_VIRTUAL_CALL"},
    {0xE0000002, "APPLICATION_TERMINATE_REQUEST"},
    {0xE0000003, "APPLICATION_ABORT_SIGNAL"},
};

// What one crash reports.
struct CrashEvent {
  std::uint32_t code = 0;
  std::uint32_t flags = 0;
  const char* failure_source = nullptr;
  // Must be set before the event is reported: the heading, summary and register sections read it
  // without a null check.
  const ucontext_t* context = nullptr;
  bool signal_frame = false;  // the context is a signal handler's
  int signal = 0;             // 0: no signal (pure virtual call)
  const siginfo_t* info = nullptr;
  const char* access_word = nullptr;  // set for an access violation
  // Printed only when access_word is set, so 0 here can also be a real null address.
  std::uint64_t access_address = 0;
};

// Prepared at install, read by the handler.
char g_folder[kPathCapacity];
char g_executable[kPathCapacity];
char g_executable_folder[kPathCapacity];
ZoneOffsets g_zone;  // the local offset at the moment of the report

struct PreviousHandler {
  bool held = false;
  struct sigaction action {};
};
// Indexed by signal number. A slot whose held is still false has nothing to run after the report.
PreviousHandler g_previous[NSIG];
std::atomic<bool> g_busy{false};

// The handler's working memory: its stack is the small alternate one.
char g_text_buffer[256 * 1024];
char g_path[kPathCapacity];
// Its text buffer alone is 1 MiB, four times the alternate stack, so it has to be static.
ProcessMap g_map;
alignas(16) char g_alternate_stack[256 * 1024];
char g_symbol[1024];

// --- preparation (normal context) -----------------------------------------------

void MakeFolders(const char* path) {
  char partial[kPathCapacity];
  if (!CopyText(partial, sizeof partial, path)) return;
  // Starts after the first character so that a leading '/' is not cut to an empty path. "/a/b"
  // makes "/a" and then "/a/b"; folders that already exist just make mkdir fail, which is ignored.
  for (char* p = partial + 1; *p != '\0'; ++p) {
    if (*p != '/') continue;
    *p = '\0';
    (void)mkdir(partial, 0700);
    *p = '/';
  }
  (void)mkdir(partial, 0700);
}

// Puts one '/' between the parts unless a is empty or already ends in one: "/data" and "/data/"
// joined with "x" both give "/data/x". The output is cleared first, so it must not be the same
// buffer as a or b.
void JoinPath(char* out, const char* a, const char* b) {
  CrashText text(out, kPathCapacity);
  text.Add(a);
  if (text.size() > 0 && a[text.size() - 1] != '/') text.AddChar('/');
  text.Add(b);
}

// The app-data folder the app logic's log uses: the data home, then the executable's
// name (the application name the UI toolkit derives from it).
void PrepareFolders() {
  // readlink does not end its result with a NUL, so one byte is held back for it. A failure
  // returns -1 and leaves an empty path, and the folder name below then falls back to "app".
  const ssize_t length = readlink("/proc/self/exe", g_executable, sizeof g_executable - 1);
  g_executable[length > 0 ? length : 0] = '\0';
  CopyText(g_executable_folder, sizeof g_executable_folder, g_executable);
  char* last_slash = nullptr;
  for (char* p = g_executable_folder; *p != '\0'; ++p) {
    if (*p == '/') last_slash = p;
  }
  if (last_slash) *last_slash = '\0';
  // last_slash points into the folder copy, but its offset is equally valid in g_executable, which
  // is still whole. For "/opt/x/game" the offset is 6, so the name starts at 7.
  const char* exe_name = last_slash ? g_executable + (last_slash - g_executable_folder) + 1 : "app";

  char data_home[kPathCapacity];
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Only an absolute value counts; a relative one would make the crash folder depend on the
  // working directory.
  if (xdg && xdg[0] == '/') {
    CopyText(data_home, sizeof data_home, xdg);
  } else {
    const char* home = std::getenv("HOME");
    JoinPath(data_home, home && home[0] == '/' ? home : "/tmp", ".local/share");
  }
  char app_data[kPathCapacity];
  JoinPath(app_data, data_home, exe_name);
  char log_folder[kPathCapacity];
  JoinPath(log_folder, app_data, "KQLog");
  JoinPath(g_folder, log_folder, "CrashDumps");
  MakeFolders(g_folder);

  // Once per process: a table a crash on another thread might be reading is not rebuilt.
  static bool zone_prepared = false;
  // Prepare asks the C library for local time, which is not async-signal-safe. The report later
  // calls only OffsetAt, which searches the finished table.
  if (!zone_prepared) g_zone.Prepare(std::time(nullptr));
  zone_prepared = true;
}

// A stack overflow leaves no room for a handler's frame on the normal stack, so the handler needs
// another one. sigaltstack acts on the calling thread only, and a stack that thread already has is
// kept.
void InstallAlternateStack() {
  stack_t current {};
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0) return;
  stack_t stack {};
  stack.ss_sp = g_alternate_stack;
  stack.ss_size = sizeof g_alternate_stack;
  (void)sigaltstack(&stack, nullptr);
}

// --- the report (signal context) ------------------------------------------------

std::int64_t Register(const ucontext_t* context, int index) { return context->uc_mcontext.gregs[index]; }

void AddHeading(CrashText& text, const CrashEvent& event, const char* report_path) {
  timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  // The zone offset is added to the UTC seconds and the sum is split as if it were UTC. With an
  // offset of 3600, epoch second 0 prints as 01:00:00.
  const CivilTime time = CivilTimeFromEpoch(now.tv_sec + g_zone.OffsetAt(now.tv_sec));
  text.Add("Native crash report").EndLine();
  text.Add("===================").EndLine();
  text.Add("Application: ").Add(CORVANE_PRODUCT_NAME).EndLine();
  text.Add("Version: ").Add(CORVANE_VERSION).EndLine();
  text.Add("Timestamp: ").AddDec(time.year, 4).AddChar('-').AddDec(time.month, 2).AddChar('-').AddDec(time.day, 2);
  text.AddChar(' ').AddDec(time.hour, 2).AddChar(':').AddDec(time.minute, 2).AddChar(':').AddDec(time.second, 2);
  text.EndLine();
  text.Add("Process ID: ").AddDec(getpid()).EndLine();
  text.Add("Thread ID: ").AddDec(gettid()).EndLine();
  text.Add("Executable: ").Add(g_executable).EndLine();
  text.Add("Report: ").Add(report_path).EndLine();
  // No minidump writer on this system: the line keeps its place and says so.
  const std::size_t stem = TextLength(report_path) - 4;
  // The stem drops the last four characters, the ".txt" that WriteCrashReport appends; a suffix of
  // another length would need a change here too.
  text.Add("Minidump: ").Add(report_path, stem).Add(".dmp (failed)").EndLine();
  // Looks up the instruction pointer, not the address that was touched, so this names the module
  // whose code was running. The map must have been read before this.
  const MappedModule* fault = g_map.FindModule(static_cast<std::uint64_t>(Register(event.context, REG_RIP)));
  text.Add("Fault module: ");
  if (fault) text.Add(fault->path, fault->path_length);
  else text.Add("<unknown>");
  text.EndLine();
  text.Add("Symbol path: ").Add(g_executable_folder).AddChar(';').Add(g_executable_folder).Add("/symbols").EndLine();
  if (event.failure_source && event.failure_source[0] != '\0') {
    text.Add("Failure source: ").Add(event.failure_source).EndLine();
  }
  // A pure virtual call leaves signal at 0, so its report has no runtime details.
  if (event.signal != 0) {
    text.Add("Runtime details:").EndLine();
    text.Add("Signal: ").AddDec(event.signal).Add(" (").Add(SignalName(event.signal)).AddChar(')').EndLine();
    text.Add("Signal code: ").AddDec(event.info ? event.info->si_code : 0).EndLine();
    // si_code <= 0: sent by a process (kill, tgkill, sigqueue), not raised by a fault.
    if (event.info && event.info->si_code <= 0) text.Add("Sender process: ").AddDec(event.info->si_pid).EndLine();
  }
}

void AddSummary(CrashText& text, const CrashEvent& event) {
  text.EndLine();
  text.Add("Exception code: 0x").AddHex(event.code, 8).Add(" (").Add(ExceptionCodeName(event.code)).AddChar(')').EndLine();
  text.Add("Exception flags: 0x").AddHex(event.flags, 8).EndLine();
  // This is where the code was executing; the memory address it tried to reach goes on the access
  // violation line.
  text.Add("Exception address: 0x").AddHex(static_cast<std::uint64_t>(Register(event.context, REG_RIP)), 16).EndLine();
  if (event.access_word) {
    text.Add("Access violation: attempted to ").Add(event.access_word).Add(" 0x").AddHex(event.access_address, 16);
    text.EndLine();
  }
}

void AddRegisters(CrashText& text, const ucontext_t* context) {
  struct Row {
    const char* label;
    int index;
    bool line_end;
  };
  // line_end closes a row of output after RBP, RDX and R9, giving lines of three, four and four
  // registers. "R8 " and "R9 " are padded to keep the columns aligned.
  static constexpr Row kRows[] = {
      {"RIP=", REG_RIP, false}, {" RSP=", REG_RSP, false}, {" RBP=", REG_RBP, true},
      {"RAX=", REG_RAX, false}, {" RBX=", REG_RBX, false}, {" RCX=", REG_RCX, false}, {" RDX=", REG_RDX, true},
      {"RSI=", REG_RSI, false}, {" RDI=", REG_RDI, false}, {" R8 =", REG_R8, false},  {" R9 =", REG_R9, true},
  };
  text.EndLine();
  text.Add("Registers:").EndLine();
  for (const Row& row : kRows) {
    text.Add(row.label).AddHex(static_cast<std::uint64_t>(Register(context, row.index)), 16);
    if (row.line_end) text.EndLine();
  }
}

void AddFrameLine(CrashText& text, unw_cursor_t& cursor, int number, std::uint64_t address) {
  text.AddChar('#').AddDec(number, 2).AddChar(' ').AddHex(address, 16).Add("  ");
  const MappedModule* module = g_map.FindModule(address);
  text.Add(module ? module->ShortName() : "<unknown>").AddChar('!');
  unw_word_t offset = 0;
  // libunwind also returns an error when the name does not fit in g_symbol, so a very long symbol
  // takes the offset form below.
  if (unw_get_proc_name(&cursor, g_symbol, sizeof g_symbol, &offset) == 0 && g_symbol[0] != '\0') {
    text.Add(g_symbol).Add("+0x").AddHex(offset);
  } else {
    // The offset from the module's base does not depend on where the module was loaded: address
    // 0x401234 in a module at 0x400000 gives 0x1234. Without a module it prints 0.
    text.Add("0x").AddHex(module ? address - module->base : 0);
  }
  text.EndLine();
}

void AddStack(CrashText& text, const CrashEvent& event) {
  text.EndLine();
  text.Add("Crash thread stack:").EndLine();
  text.Add("Frame Address           Module!Symbol").EndLine();
  unw_cursor_t cursor;
  // On x86-64 Linux libunwind's context type is ucontext_t itself, so the signal's context can be
  // passed on directly. The const is dropped because the function takes a plain pointer.
  auto* context = const_cast<unw_context_t*>(reinterpret_cast<const unw_context_t*>(event.context));
  // The flag tells libunwind that the first address is the interrupted instruction. Without it the
  // address is taken for a return address and looked up one byte earlier, which can name the wrong
  // function.
  const int init = unw_init_local2(&cursor, context, event.signal_frame ? UNW_INIT_SIGNAL_FRAME : 0);
  if (init != 0) {
    text.Add("<unwind failed: ").AddDec(init).AddChar('>').EndLine();
    return;
  }
  std::uint64_t previous = 0;
  for (int number = 0; number < kMaxFrames; ++number) {
    unw_word_t ip = 0;
    // An address of 0 ends the chain, and a repeated one ends an unwind that no longer advances,
    // so it cannot fill the report with copies of one frame.
    if (unw_get_reg(&cursor, UNW_REG_IP, &ip) != 0 || ip == 0 || (number > 0 && ip == previous)) break;
    AddFrameLine(text, cursor, number, ip);
    previous = ip;
    // Zero means the outermost frame was reached and a negative value means an error; either way
    // the frames printed so far stay in the report.
    if (unw_step(&cursor) <= 0) break;
  }
}

void AddModules(CrashText& text) {
  text.EndLine();
  text.Add("Loaded modules:").EndLine();
  text.Add("Base Address        End Address         Size      Path").EndLine();
  if (g_map.module_count() == 0) {
    text.Add("<failed to enumerate modules>").EndLine();
    return;
  }
  for (int i = 0; i < g_map.module_count(); ++i) {
    const MappedModule& module = g_map.module(i);
    text.AddHex(module.base, 16).Add("    ").AddHex(module.end, 16).Add("    ");
    // The size spans from the file's lowest mapping to its highest, so it includes gaps between
    // them.
    text.AddHex(module.end - module.base, 8).Add("  ").Add(module.path, module.path_length).EndLine();
  }
}

bool WriteAll(const char* path, const char* data, std::size_t size) {
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t written = 0;
  while (written < size) {
    const ssize_t got = write(fd, data + written, size - written);
    // An interrupted write has stored nothing and is repeated. A short write is not an error: the
    // loop goes on from the new position.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    written += static_cast<std::size_t>(got);
  }
  close(fd);
  return written == size;
}

void WriteCrashReport(const CrashEvent& event) {
  // Empty until PrepareFolders has run, as when a pure virtual call comes before the handlers are
  // installed.
  if (g_folder[0] == '\0') return;
  // Pruning comes before the new file exists, so the new report can't be among the files deleted.
  PruneOldCrashFiles(g_folder);

  timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  const CivilTime time = CivilTimeFromEpoch(now.tv_sec + g_zone.OffsetAt(now.tv_sec));
  CrashText path(g_path, sizeof g_path);
  // The "Crash_" prefix and the dot of the extension make the name match IsCrashFileName, so later
  // runs can prune it. The process and thread ids keep apart reports made in the same second.
  path.Add(g_folder).Add("/Crash_").AddDec(time.year, 4).AddChar('-').AddDec(time.month, 2).AddChar('-');
  path.AddDec(time.day, 2).AddChar('_').AddDec(time.hour, 2).AddChar('-').AddDec(time.minute, 2).AddChar('-');
  path.AddDec(time.second, 2).AddChar('_').AddDec(getpid()).AddChar('_').AddDec(gettid()).Add(".txt");

  CrashText text(g_text_buffer, sizeof g_text_buffer);
  AddHeading(text, event, g_path);
  AddSummary(text, event);
  AddRegisters(text, event.context);
  AddStack(text, event);
  AddModules(text);
  if (WriteAll(g_path, text.data(), text.size())) {
    // Reuses the report's buffer, which is free once WriteAll has returned; the path lives in
    // g_path and is not overwritten.
    CrashText line(g_text_buffer, sizeof g_text_buffer);
    line.Add("[CrashReporter] crash report written: ").Add(g_path).AddChar('\n');
    (void)write(STDERR_FILENO, line.data(), line.size());
  }
}

// The report's code for a signal, and for an access violation its verb and address.
void Classify(CrashEvent& event, int signal, const siginfo_t* info, const ucontext_t* context) {
  // A signal sent by a process has no fault address, so for such a SIGSEGV si_addr and the error
  // bits are not read.
  const bool from_fault = info && info->si_code > 0;
  switch (signal) {
    case SIGSEGV: {
      event.code = kAccessViolation;
      if (!from_fault) break;
      const auto address = reinterpret_cast<std::uint64_t>(info->si_addr);
      const auto stack = static_cast<std::uint64_t>(Register(context, REG_RSP));
      // Measured in both directions, as the fault may lie on either side of RSP. With RSP at
      // 0x7000 and a fault at 0x6FF8 the distance is 8, a stack overflow if that page is unmapped
      // or a guard. g_map must already be read: an empty map reports every address as unmapped.
      const std::uint64_t distance = address > stack ? address - stack : stack - address;
      // A fault in a guard page next to the stack pointer: the stack ran out.
      if (distance <= 64 * 1024 && g_map.IsUnmappedOrGuard(address)) {
        event.code = kStackOverflow;
        break;
      }
      // The page-fault error bits: 0x2 a write, 0x10 an instruction fetch.
      const auto error = static_cast<std::uint64_t>(Register(context, REG_ERR));
      // The fetch bit is tested first, so it wins over the write bit: 0x14 gives "execute", 0x6
      // "write" and 0x4 "read".
      event.access_word = (error & 0x10) ? "execute" : (error & 0x2) ? "write" : "read";
      event.access_address = address;
      break;
    }
    case SIGILL: event.code = kIllegalInstruction; break;
    // Only an integer division by zero is told apart; all other causes of SIGFPE share the
    // floating-point code.
    case SIGFPE: event.code = info && info->si_code == FPE_INTDIV ? kIntDivideByZero : kFloatDivideByZero; break;
    case SIGBUS: event.code = kInPageError; break;
    case SIGTRAP: event.code = kBreakpoint; break;
    case SIGABRT: event.code = kAbortSignal; event.flags = 1; break;
    default: break;
  }
}

void RunPrevious(int signal, siginfo_t* info, void* context) {
  const PreviousHandler& previous = g_previous[signal];
  if (!previous.held) return;
  // SA_SIGINFO decides which of the two handler fields is valid and how many arguments the
  // function takes. SIG_DFL and SIG_IGN are markers, not functions, and must not be called.
  if (previous.action.sa_flags & SA_SIGINFO) {
    if (previous.action.sa_sigaction) previous.action.sa_sigaction(signal, info, context);
  } else if (previous.action.sa_handler != SIG_DFL && previous.action.sa_handler != SIG_IGN) {
    previous.action.sa_handler(signal);
  }
}

void CrashSignalHandler(int signal, siginfo_t* info, void* raw_context) {
  const int saved_errno = errno;
  auto* context = static_cast<ucontext_t*>(raw_context);
  // One report per process: a second crash (another thread, or inside the report)
  // writes nothing and ends the process by its own signal.
  if (!g_busy.exchange(true)) {
    CrashEvent event;
    event.failure_source = signal == SIGABRT ? "SIGABRT" : "Unhandled signal";
    event.context = context;
    event.signal_frame = true;
    event.signal = signal;
    event.info = info;
    (void)g_map.Read();
    // Needs the map read just above, for the guard page test.
    Classify(event, signal, info, context);
    WriteCrashReport(event);
  }
  // Reached by a crash that found g_busy set as well, so the replaced handler may run more than
  // once.
  RunPrevious(signal, info, raw_context);
  // Then the signal's own end: the default action, raised again so that a signal
  // sent by another process ends this one too (a fault would simply recur).
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  (void)sigaction(signal, &default_action, nullptr);
  (void)syscall(SYS_tgkill, getpid(), gettid(), signal);
  // The signal is blocked while its own handler runs, so the one just raised stays pending and
  // ends the process as this handler returns.
  errno = saved_errno;
}

}  // namespace

const char* ExceptionCodeName(std::uint32_t code) {
  for (const CodeRow& row : kExceptionNames) {
    if (row.code == code) return row.name;
  }
  return "UNKNOWN_EXCEPTION";
}

const char* SignalName(int signal) {
  for (const SignalRow& row : kHandledSignals) {
    if (row.signal == signal) return row.name;
  }
  return "signal";
}

const char* CrashFolder() { return g_folder; }

}  // namespace runner::crash

// The runtime's pure-virtual-call hook: a report of its own code, then the abort
// signal ends the process (without a second report).
extern "C" void __cxa_pure_virtual() {
  using namespace runner::crash;
  // getcontext captures the registers at this point, so the trace starts in this function.
  // signal_frame stays false because no instruction was interrupted by a signal.
  static ucontext_t context;
  if (getcontext(&context) == 0 && !g_busy.exchange(true)) {
    CrashEvent event;
    event.code = kPureVirtualCall;
    event.flags = 1;
    event.failure_source = "Pure virtual function call";
    event.context = &context;
    (void)g_map.Read();
    WriteCrashReport(event);
  }
  // Takes our handler off SIGABRT before the abort, so neither it nor the handler it replaced runs
  // for this signal.
  std::signal(SIGABRT, SIG_DFL);
  std::abort();
}

namespace runner {

// The folders and the alternate stack come first, because a crash can arrive as soon as the first
// sigaction succeeds.
void InstallCrashHandlers() {
  using namespace runner::crash;
  PrepareFolders();
  InstallAlternateStack();
  for (const SignalRow& row : kHandledSignals) {
    struct sigaction action {};
    action.sa_sigaction = CrashSignalHandler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // With an empty mask only the signal being handled is blocked. A different fault during the
    // report enters the handler again and finds g_busy set; the same fault ends the process at
    // once, since the kernel does not hold back a blocked fault.
    sigemptyset(&action.sa_mask);
    struct sigaction replaced {};
    if (sigaction(row.signal, &action, &replaced) != 0) continue;
    // What replaced ours since the last install is run after the report; our own
    // handler found again keeps the one held before.
    const bool ours = (replaced.sa_flags & SA_SIGINFO) && replaced.sa_sigaction == CrashSignalHandler;
    // Storing our own handler here would make RunPrevious call CrashSignalHandler, which calls
    // RunPrevious again, without end.
    if (!ours) g_previous[row.signal] = PreviousHandler{true, replaced};
  }
}

}  // namespace runner
