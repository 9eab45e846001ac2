#include "admin/Privileges.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "admin/AdminFiles.h"

namespace {

uid_t OwnerUid = 0;
gid_t OwnerGid = 0;
bool Dropped = false;

[[noreturn]] void Fail(const std::string& what) {
  throw AdminError("Cannot " + what + ": " + std::strerror(errno));
}

void BecomeOwner() {
  // The group first: once the user id is given up, groups can no longer be changed.
  if (setgroups(1, &OwnerGid) != 0) Fail("set the site owner's groups");
  if (setresgid(OwnerGid, OwnerGid, 0) != 0) Fail("take the site owner's group");
  // The real id too, so that a program started from here is the owner alone; the saved
  // id keeps root for RootStep.
  if (setresuid(OwnerUid, OwnerUid, 0) != 0) Fail("take the site owner's user id");
}

void BecomeRoot() {
  if (setresuid(0, 0, 0) != 0) Fail("take root back");
  if (setresgid(0, 0, 0) != 0 || setgroups(0, nullptr) != 0) Fail("take root's group back");
}

std::string ParentOf(const std::string& path) {
  const size_t slash = path.find_last_of('/', path.size() > 1 && path.back() == '/' ? path.size() - 2 : path.npos);
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

bool RunningAsRoot() { return geteuid() == 0; }

void RequireTrustedByRoot(const std::string& path, const std::string& what) {
  if (!RunningAsRoot() || Dropped) return;
  if (path.empty() || path[0] != '/') throw AdminError(what + " " + path + " is no absolute path");
  struct stat own{};
  // A missing file, or a link in its place, is refused by the open that follows, which
  // never follows a link.
  if (lstat(path.c_str(), &own) != 0 || S_ISLNK(own.st_mode)) return;
  // The folders above as they really are: a link among them is the administrator's choice.
  char real[PATH_MAX];
  if (realpath(ParentOf(path).c_str(), real) == nullptr) Fail("examine the folder of " + path + " (" + what + ")");
  bool above = false;
  for (std::string step = path;; step = step == path ? std::string(real) : ParentOf(step)) {
    struct stat info{};
    if (lstat(step.c_str(), &info) != 0) Fail("examine " + step + " (" + what + ")");
    const bool othersWrite = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    // A sticky folder (/tmp) lets nobody else move or replace root's entry in it.
    const bool stickyAbove = above && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX);
    if (info.st_uid != 0 || (othersWrite && !stickyAbove))
      throw AdminError(what + " " + path + " is not safe for root: " + step +
                       " may be written by a user other than root (see \"The trust line\" in the README)");
    above = true;
    if (step == "/") return;
  }
}

void ActAsSiteOwner(uid_t uid, gid_t gid) {
  if (!RunningAsRoot() || Dropped || uid == 0) return;
  OwnerUid = uid;
  OwnerGid = gid;
  BecomeOwner();
  Dropped = true;
  // No core file and no tracing by the owner while root's rights can come back.
  prctl(PR_SET_DUMPABLE, 0);
}

bool ActingForRoot() { return Dropped; }

RootStep::RootStep() {
  if (!Dropped || geteuid() == 0) return;
  BecomeRoot();
  taken_ = true;
}

RootStep::~RootStep() {
  if (!taken_) return;
  try {
    BecomeOwner();
  } catch (...) {
    // Root cannot be given up again: stop rather than go on with root's rights.
    _exit(1);
  }
}
