// SPDX-License-Identifier: GPL-2.0-or-later
// A look at the picture shared with the X server at the moment the server is asked to attach it:
// loaded with LD_PRELOAD into the game, this XShmAttach appends to the file TAMBLIX_SHM_PROBE
// "marked" when the segment is by then marked for removal (a kill from then on cannot leave it
// behind) and "unmarked" when it is not, then attaches as Xlib's own does.
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <dlfcn.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdio>
#include <cstdlib>

extern "C" Bool XShmAttach(Display* display, XShmSegmentInfo* segment) {
  using Attach = Bool (*)(Display*, XShmSegmentInfo*);
  static const auto real = reinterpret_cast<Attach>(dlsym(RTLD_NEXT, "XShmAttach"));
  shmid_ds state{};
  const bool marked = shmctl(segment->shmid, IPC_STAT, &state) == 0 && (state.shm_perm.mode & SHM_DEST) != 0;
  if (const char* path = std::getenv("TAMBLIX_SHM_PROBE")) {
    if (std::FILE* out = std::fopen(path, "a")) {
      std::fputs(marked ? "marked\n" : "unmarked\n", out);
      std::fclose(out);
    }
  }
  return real != nullptr ? real(display, segment) : False;
}
