// diaryadmin run by root: which files root may trust, and working on a site as the
// site's owner with root taken back only for the steps that need it.
#pragma once

#include <sys/types.h>

#include <string>

// Throws AdminError unless root may act on what path holds: the file (or folder) and
// every folder above it belong to root and nobody else may write them (a folder with
// the sticky bit, such as /tmp, only when the next step belongs to root). what names it.
void RequireTrustedByRoot(const std::string& path, const std::string& what);

// True when this process runs as root with all of root's rights.
bool RunningAsRoot();

// Run by root on a site that belongs to another user: from here on this process acts
// as that user (its user and group ids, no other groups), keeping only the means to
// take root back for a RootStep. A child it starts is that user through and through.
// Does nothing for anybody else.
void ActAsSiteOwner(uid_t uid, gid_t gid);

// True while this process acts as a site's owner on behalf of root.
bool ActingForRoot();

// Root's rights for one named step, from construction to destruction; nothing when the
// process does not act for root.
class RootStep {
 public:
  RootStep();
  ~RootStep();
  RootStep(const RootStep&) = delete;
  RootStep& operator=(const RootStep&) = delete;

 private:
  bool taken_ = false;
};
