/* A preloaded library that makes chosen calls on one file fail, so the tests
 * can see what the game does when the system lets a save down.
 *
 *   QUORVA_FAULTS       rules, comma-separated: CALL:N=WHAT or CALL:N+=WHAT
 *                       CALL  open, fcntl, flock, fstat, pread, pwrite,
 *                             fsync, ftruncate, dup or close
 *                       N     the N-th such call on the file (N+: that one and
 *                             every later one), counted from 1
 *                       WHAT  an error name (EIO, ENOSPC, EDQUOT, EACCES,
 *                             EAGAIN, EMFILE, ENOLCK, EPERM, EROFS, EFBIG,
 *                             EINVAL, EINTR) with which the call fails;
 *                             for pread and pwrite also "short" (half the
 *                             bytes are moved, their count returned) and
 *                             "zero" (nothing moved, 0 returned)
 *                       Rules on different calls, or on the same call at
 *                       different counts, each fail at their own count, so a
 *                       pair of faults is two rules: "fsync:1=EIO,pwrite:2=EIO".
 *   QUORVA_FAULTS_FILE  the base name of the file whose calls count
 *                       (jackpot.odf unless set)
 *   QUORVA_FAULTS_TRACE a file to which every counted call is added as a
 *                       line CALL:N (and "=WHAT" when it failed), so a test
 *                       can fail each call a run makes in turn
 *
 * A failing call does nothing, except close, which closes the descriptor
 * and then reports the error, as the system's close does (also for EINTR,
 * after which the descriptor is gone). Every other call, and every call on
 * other files, goes through unchanged. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/types.h>
#include <unistd.h>

enum Call { kOpen, kFcntl, kFlock, kFstat, kPread, kPwrite, kFsync, kFtruncate, kDup, kClose, kCalls };
static const char* const kCallNames[kCalls] = {"open",  "fcntl",     "flock", "fstat", "pread",
                                                "pwrite", "fsync", "ftruncate", "dup", "close"};

enum { kShort = -1, kZero = -2 };

struct Rule {
  enum Call call;
  long n;
  bool onwards;
  int what; /* an errno, kShort or kZero */
};

static struct Rule rules[16];
static int ruleCount = -1; /* -1: not read yet */
static long counts[kCalls];
static const char* fileName = "jackpot.odf";

enum { kMaxFd = 4096 };
static bool tracked[kMaxFd];

static const struct {
  const char* name;
  int value;
} kErrors[] = {
    {"EIO", EIO},       {"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT}, {"EACCES", EACCES},
    {"EAGAIN", EAGAIN}, {"EMFILE", EMFILE}, {"ENOLCK", ENOLCK}, {"EPERM", EPERM},
    {"EROFS", EROFS},   {"EFBIG", EFBIG},   {"EINVAL", EINVAL}, {"EINTR", EINTR},
};

static int traceFd = -1;

#define REAL(name, type) (__extension__(type)dlsym(RTLD_NEXT, name))

typedef int (*OpenFn)(const char*, int, ...);
typedef int (*OpenatFn)(int, const char*, int, ...);

static const char* NameOf(int what) {
  if (what == kShort) return "short";
  if (what == kZero) return "zero";
  for (size_t i = 0; i < sizeof kErrors / sizeof kErrors[0]; ++i)
    if (kErrors[i].value == what) return kErrors[i].name;
  return "?";
}

static void Trace(enum Call call, long n, int what) {
  if (traceFd < 0) return;
  char line[64];
  int length = what == 0 ? snprintf(line, sizeof line, "%s:%ld\n", kCallNames[call], n)
                         : snprintf(line, sizeof line, "%s:%ld=%s\n", kCallNames[call], n, NameOf(what));
  if (length > 0 && write(traceFd, line, (size_t)length) < 0) abort();
}

static void ReadRules(void) {
  if (ruleCount >= 0) return;
  ruleCount = 0;
  const char* name = getenv("QUORVA_FAULTS_FILE");
  if (name && *name) fileName = name;
  const char* trace = getenv("QUORVA_FAULTS_TRACE");
  if (trace && *trace) traceFd = REAL("open", OpenFn)(trace, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  const char* text = getenv("QUORVA_FAULTS");
  if (!text) return;
  char copy[1024];
  strncpy(copy, text, sizeof copy - 1);
  copy[sizeof copy - 1] = '\0';
  char* save = NULL;
  for (char* item = strtok_r(copy, ",", &save); item && ruleCount < 16;
       item = strtok_r(NULL, ",", &save)) {
    char* colon = strchr(item, ':');
    char* equals = strchr(item, '=');
    if (!colon || !equals || equals < colon) abort();
    *colon = '\0';
    *equals = '\0';
    struct Rule r = {kCalls, 0, false, 0};
    for (int c = 0; c < kCalls; ++c)
      if (strcmp(item, kCallNames[c]) == 0) r.call = (enum Call)c;
    char* end = NULL;
    r.n = strtol(colon + 1, &end, 10);
    if (end && *end == '+') r.onwards = true;
    const char* what = equals + 1;
    if (strcmp(what, "short") == 0) r.what = kShort;
    if (strcmp(what, "zero") == 0) r.what = kZero;
    for (size_t i = 0; i < sizeof kErrors / sizeof kErrors[0]; ++i)
      if (strcmp(what, kErrors[i].name) == 0) r.what = kErrors[i].value;
    if (r.call == kCalls || r.n < 1 || r.what == 0) abort(); /* a test's typing error */
    rules[ruleCount++] = r;
  }
}

/* Counts a call on the file and returns what it is to do: 0 to go through,
 * else an errno, kShort or kZero. */
static int Fault(enum Call call) {
  ReadRules();
  const long n = ++counts[call];
  int what = 0;
  for (int i = 0; i < ruleCount && what == 0; ++i)
    if (rules[i].call == call && (n == rules[i].n || (rules[i].onwards && n > rules[i].n)))
      what = rules[i].what;
  Trace(call, n, what);
  return what;
}

static bool Tracked(int fd) { return fd >= 0 && fd < kMaxFd && tracked[fd]; }

static void Track(int fd, bool on) {
  if (fd >= 0 && fd < kMaxFd) tracked[fd] = on;
}

static bool IsTheFile(const char* path) {
  ReadRules();
  const char* base = strrchr(path, '/');
  return strcmp(base ? base + 1 : path, fileName) == 0;
}


static int Opened(const char* path, int fd) {
  if (fd >= 0) Track(fd, IsTheFile(path));
  return fd;
}

static int FailOpen(const char* path) {
  if (!IsTheFile(path)) return 0;
  const int what = Fault(kOpen);
  if (what > 0) errno = what;
  return what > 0;
}

static mode_t ModeOf(int flags, va_list ap) {
  return (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(ap, unsigned) : 0;
}

int open(const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = ModeOf(flags, ap);
  va_end(ap);
  if (FailOpen(path)) return -1;
  return Opened(path, REAL("open", OpenFn)(path, flags, mode));
}

int open64(const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = ModeOf(flags, ap);
  va_end(ap);
  if (FailOpen(path)) return -1;
  return Opened(path, REAL("open64", OpenFn)(path, flags, mode));
}

int openat(int dir, const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = ModeOf(flags, ap);
  va_end(ap);
  if (FailOpen(path)) return -1;
  return Opened(path, REAL("openat", OpenatFn)(dir, path, flags, mode));
}

int openat64(int dir, const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = ModeOf(flags, ap);
  va_end(ap);
  if (FailOpen(path)) return -1;
  return Opened(path, REAL("openat64", OpenatFn)(dir, path, flags, mode));
}

typedef int (*FcntlFn)(int, int, ...);

static int Fcntl(const char* name, int fd, int cmd, void* arg) {
  if (Tracked(fd)) {
    const int what = Fault(kFcntl);
    if (what > 0) {
      errno = what;
      return -1;
    }
  }
  const int result = REAL(name, FcntlFn)(fd, cmd, arg);
  if ((cmd == F_DUPFD || cmd == F_DUPFD_CLOEXEC) && result >= 0) Track(result, Tracked(fd));
  return result;
}

int fcntl(int fd, int cmd, ...) {
  va_list ap;
  va_start(ap, cmd);
  void* arg = va_arg(ap, void*);
  va_end(ap);
  return Fcntl("fcntl", fd, cmd, arg);
}

int fcntl64(int fd, int cmd, ...) {
  va_list ap;
  va_start(ap, cmd);
  void* arg = va_arg(ap, void*);
  va_end(ap);
  return Fcntl("fcntl64", fd, cmd, arg);
}

struct stat;
typedef int (*FstatFn)(int, struct stat*);

static int Fstat(const char* name, int fd, struct stat* st) {
  if (Tracked(fd)) {
    const int what = Fault(kFstat);
    if (what > 0) {
      errno = what;
      return -1;
    }
  }
  return REAL(name, FstatFn)(fd, st);
}

int fstat(int fd, struct stat* st) { return Fstat("fstat", fd, st); }
int fstat64(int fd, struct stat* st) { return Fstat("fstat64", fd, st); }

typedef int (*FlockFn)(int, int);

int flock(int fd, int operation) {
  if (Tracked(fd)) {
    const int what = Fault(kFlock);
    if (what > 0) {
      errno = what;
      return -1;
    }
  }
  return REAL("flock", FlockFn)(fd, operation);
}

typedef ssize_t (*PreadFn)(int, void*, size_t, off_t);

static ssize_t Pread(const char* name, int fd, void* into, size_t n, off_t at) {
  if (Tracked(fd)) {
    const int what = Fault(kPread);
    if (what == kZero) return 0;
    if (what == kShort && n > 1) n /= 2;
    if (what > 0) {
      errno = what;
      return -1;
    }
  }
  return REAL(name, PreadFn)(fd, into, n, at);
}

ssize_t pread(int fd, void* into, size_t n, off_t at) { return Pread("pread", fd, into, n, at); }
ssize_t pread64(int fd, void* into, size_t n, off_t at) { return Pread("pread64", fd, into, n, at); }

typedef ssize_t (*PwriteFn)(int, const void*, size_t, off_t);

static ssize_t Pwrite(const char* name, int fd, const void* bytes, size_t n, off_t at) {
  if (Tracked(fd)) {
    const int what = Fault(kPwrite);
    if (what == kZero) return 0;
    if (what == kShort && n > 1) n /= 2;
    if (what > 0) {
      errno = what;
      return -1;
    }
  }
  return REAL(name, PwriteFn)(fd, bytes, n, at);
}

ssize_t pwrite(int fd, const void* bytes, size_t n, off_t at) {
  return Pwrite("pwrite", fd, bytes, n, at);
}

ssize_t pwrite64(int fd, const void* bytes, size_t n, off_t at) {
  return Pwrite("pwrite64", fd, bytes, n, at);
}

typedef int (*FdFn)(int);

int fsync(int fd) {
  if (Tracked(fd)) {
    const int what = Fault(kFsync);
    if (what > 0) {
      errno = what;
      return -1;
    }
  }
  return REAL("fsync", FdFn)(fd);
}

typedef int (*TruncateFn)(int, off_t);

static int Ftruncate(const char* name, int fd, off_t length) {
  if (Tracked(fd)) {
    const int what = Fault(kFtruncate);
    if (what > 0) {
      errno = what;
      return -1;
    }
  }
  return REAL(name, TruncateFn)(fd, length);
}

int ftruncate(int fd, off_t length) { return Ftruncate("ftruncate", fd, length); }
int ftruncate64(int fd, off_t length) { return Ftruncate("ftruncate64", fd, length); }

int close(int fd) {
  const bool trackedFd = Tracked(fd);
  Track(fd, false);
  const int what = trackedFd ? Fault(kClose) : 0;
  const int result = REAL("close", FdFn)(fd);
  if (what > 0) {
    errno = what;
    return -1;
  }
  return result;
}

int dup(int fd) {
  if (Tracked(fd)) {
    const int what = Fault(kDup);
    if (what > 0) {
      errno = what;
      return -1;
    }
  }
  const int result = REAL("dup", FdFn)(fd);
  if (result >= 0) Track(result, Tracked(fd));
  return result;
}

typedef int (*Dup2Fn)(int, int);

int dup2(int fd, int to) {
  const int result = REAL("dup2", Dup2Fn)(fd, to);
  if (result >= 0) Track(result, Tracked(fd));
  return result;
}
