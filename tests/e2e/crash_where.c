/* A preloaded library that says where a program ended by a fault of its own:
 * on SIGSEGV, SIGBUS, SIGILL, SIGFPE or SIGABRT it writes one line to the
 * standard error the program started with (the game points its own at
 * /dev/null while the sound library starts),
 *
 *   crash: SIGNAL in OBJECT            (crash: SIGSEGV in libX11.so.6)
 *
 * and ends by the same signal. OBJECT is the first object on the stack, from
 * the faulting instruction outward, that is not the C or C++ runtime (which
 * fault or abort on their callers' behalf): "the program" for the program's
 * own code, else the shared library's file name, or
 * "unknown" when the stack cannot be read. A test can so tell a crash of the
 * game from one inside a library it calls. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <stdbool.h>
#include <string.h>
#include <unistd.h>

/* Room to run the handler in when the fault is the stack's own end. */
static char alt_stack[64 * 1024];

static struct link_map* object_of(void* address) {
  Dl_info info;
  struct link_map* map = NULL;
  if (!dladdr1(address, &info, (void**)&map, RTLD_DL_LINKMAP)) return NULL;
  return map;
}

static const char* base_name(const char* path) {
  const char* slash = strrchr(path, '/');
  return slash ? slash + 1 : path;
}

/* The C library, the loader and the C++ runtime. */
static bool is_runtime(const char* name) {
  static const char* const prefixes[] = {"libc.so", "ld-linux", "libpthread.so", "libstdc++.so", "libgcc_s.so"};
  for (size_t i = 0; i < sizeof prefixes / sizeof prefixes[0]; ++i)
    if (strncmp(name, prefixes[i], strlen(prefixes[i])) == 0) return true;
  return false;
}

/* The standard error of the start. */
static int error_fd = STDERR_FILENO;

static void say(const char* text) {
  ssize_t ignored = write(error_fd, text, strlen(text));
  (void)ignored;
}

static void on_fault(int sig, siginfo_t* info, void* context) {
  (void)info;
  (void)context;
  void* frames[64];
  const int count = backtrace(frames, 64);
  const struct link_map* self = object_of(alt_stack);
  const char* where = "unknown";
  for (int i = 0; i < count; ++i) {
    const struct link_map* map = object_of(frames[i]);
    if (!map || map == self) continue;
    if (map->l_name[0] == '\0') {
      where = "the program";
      break;
    }
    if (!is_runtime(base_name(map->l_name))) {
      where = base_name(map->l_name);
      break;
    }
  }
  say("crash: SIG");
  say(sigabbrev_np(sig) ? sigabbrev_np(sig) : "?");
  say(" in ");
  say(where);
  say("\n");
  /* The handler is gone (SA_RESETHAND): the signal, blocked until the
   * handler returns, then ends the program as it would have. */
  raise(sig);
}

__attribute__((constructor)) static void watch_faults(void) {
  /* The unwinder is loaded now, not when memory has run out. */
  void* frame;
  backtrace(&frame, 1);
  const int copy = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 100);
  if (copy >= 0) error_fd = copy;
  stack_t stack = {.ss_sp = alt_stack, .ss_size = sizeof alt_stack, .ss_flags = 0};
  sigaltstack(&stack, NULL);
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_sigaction = on_fault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  const int signals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
  for (size_t i = 0; i < sizeof signals / sizeof signals[0]; ++i) sigaction(signals[i], &action, NULL);
}
