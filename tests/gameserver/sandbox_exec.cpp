// sandbox_exec NAMES_FILE PROGRAM [ARGS...]: runs PROGRAM under the kernel restrictions a systemd
// unit's SystemCallFilter= (the system calls named in NAMES_FILE, one a line; any other fails with
// EPERM, as SystemCallErrorNumber=EPERM), MemoryDenyWriteExecute=, RestrictAddressFamilies=AF_INET
// AF_INET6 AF_UNIX and NoNewPrivileges= put on a service, so a test can see the server run under them
// without a running systemd. For tests only.
#include <errno.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

const std::map<std::string, int>& syscallNumbers() {
  static const std::map<std::string, int> numbers = {
#define TR_SYSCALL(name) {#name, SYS_##name},
#include "syscall_names.inc"
#undef TR_SYSCALL
  };
  return numbers;
}

constexpr std::uint32_t kArgLow(int n) { return offsetof(seccomp_data, args) + 8 * n; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: sandbox_exec NAMES_FILE PROGRAM [ARGS...]\n");
    return 2;
  }
  std::set<int> allowed;
  std::ifstream names(argv[1]);
  for (std::string name; std::getline(names, name);) {
    if (auto it = syscallNumbers().find(name); it != syscallNumbers().end()) allowed.insert(it->second);
  }
  if (allowed.empty()) {
    std::fprintf(stderr, "sandbox_exec: no known system call in %s\n", argv[1]);
    return 2;
  }
  const std::uint32_t kAllow = SECCOMP_RET_ALLOW;
  const std::uint32_t kDeny = SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA);
  const std::uint32_t kNoFamily = SECCOMP_RET_ERRNO | (EAFNOSUPPORT & SECCOMP_RET_DATA);
  std::vector<sock_filter> f;
  auto stmt = [&](std::uint16_t code, std::uint32_t k) { f.push_back(BPF_STMT(code, k)); };
  auto jump = [&](std::uint16_t code, std::uint32_t k, std::uint8_t jt, std::uint8_t jf) {
    f.push_back(BPF_JUMP(code, k, jt, jf));
  };
  stmt(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch));
  jump(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0);
  stmt(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS);
  // Writable and executable memory at once is refused, as MemoryDenyWriteExecute=yes does.
  for (int call : {SYS_mmap, SYS_mprotect, SYS_pkey_mprotect}) {
    stmt(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr));
    jump(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(call), 0, 4);
    stmt(BPF_LD | BPF_W | BPF_ABS, kArgLow(2));
    stmt(BPF_ALU | BPF_AND | BPF_K, PROT_WRITE | PROT_EXEC);
    jump(BPF_JMP | BPF_JEQ | BPF_K, PROT_WRITE | PROT_EXEC, 0, 1);
    stmt(BPF_RET | BPF_K, kDeny);
  }
  // Sockets of the three families only.
  stmt(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr));
  jump(BPF_JMP | BPF_JEQ | BPF_K, SYS_socket, 0, 6);
  stmt(BPF_LD | BPF_W | BPF_ABS, kArgLow(0));
  jump(BPF_JMP | BPF_JEQ | BPF_K, AF_INET, 2, 0);
  jump(BPF_JMP | BPF_JEQ | BPF_K, AF_INET6, 1, 0);
  jump(BPF_JMP | BPF_JEQ | BPF_K, AF_UNIX, 0, 1);
  stmt(BPF_RET | BPF_K, kAllow);
  stmt(BPF_RET | BPF_K, kNoFamily);
  // Then the allow list.
  stmt(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr));
  for (int call : allowed) {
    jump(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(call), 0, 1);
    stmt(BPF_RET | BPF_K, kAllow);
  }
  stmt(BPF_RET | BPF_K, kDeny);
  sock_fprog program{static_cast<unsigned short>(f.size()), f.data()};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
    std::perror("sandbox_exec: seccomp");
    return 2;
  }
  execv(argv[2], argv + 2);
  std::perror("sandbox_exec: execv");
  return 127;
}
