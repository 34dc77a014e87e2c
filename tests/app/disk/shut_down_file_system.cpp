// Stops the file system holding PATH at once, as a failing disk or a power cut would: nothing more reaches the
// disk, not even what the kernel still holds in its cache, and every later use of it fails. Linux, root only.
//
//   shut_down_file_system PATH
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#ifndef FS_IOC_SHUTDOWN
#define FS_IOC_SHUTDOWN _IOR('X', 125, uint32_t)
#endif

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: shut_down_file_system PATH\n");
    return 2;
  }
  const int fd = open(argv[1], O_RDONLY);
  if (fd < 0) {
    std::fprintf(stderr, "shut_down_file_system: %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  uint32_t flags = 2;  // no flush of the journal, nor of anything else
  if (ioctl(fd, FS_IOC_SHUTDOWN, &flags) != 0) {
    std::fprintf(stderr, "shut_down_file_system: %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  close(fd);
  return 0;
}
