/*
 * Builds and reads ustar archives held whole in memory, and compresses them by running gzip as a
 * child process. EncodeTar writes a 512-byte header block for each member, followed by its padded
 * bytes; DecodeTar walks the same layout and throws AdminError at the first damaged header,
 * unexpected type or refused name, so a caller gets either the whole list or nothing. DecodeTar
 * takes the plain stream, so Decompress has to come before it.
 */
#include "admin/TarArchive.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "admin/AdminFiles.h"

namespace {

constexpr size_t BlockSize = 512;
constexpr size_t NameField = 100;
constexpr size_t PrefixField = 155;

// Writes width - 1 digits with leading zeros and leaves the field's last byte as it is, NUL in a
// new block: 0644 in 8 bytes becomes "0000644". The value must fit, which for the 12-byte size
// field means less than 8 GiB.
void PutOctal(std::string& block, size_t offset, size_t width, unsigned long long value) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*llo", static_cast<int>(width - 1), value);
  block.replace(offset, width - 1, text, width - 1);
}

unsigned long long GetOctal(const std::string& block, size_t offset, size_t width) {
  unsigned long long value = 0;
  for (size_t i = offset; i < offset + width; ++i) {
    const char c = block[i];
    if (c == ' ' && value == 0) continue;
    if (c < '0' || c > '7') break;
    value = value * 8 + static_cast<unsigned>(c - '0');
  }
  return value;
}

// The checksum's own bytes, 148 to 155, count as spaces, so the sum is the same before the field
// is filled and after.
unsigned Checksum(const std::string& block) {
  unsigned sum = 0;
  for (size_t i = 0; i < BlockSize; ++i)
    sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(block[i]);
  return sum;
}

// ustar splits a long name at a "/" into prefix and name.
void PutName(std::string& block, const std::string& name) {
  if (name.size() <= NameField) {
    block.replace(0, name.size(), name);
    return;
  }
  // The cut is the last "/" at or before index 155, so the prefix fits its field. A 130-byte name
  // with that "/" at 90 gives a 90-byte prefix and a 39-byte name; the "/" itself is not stored.
  const size_t cut = name.rfind('/', PrefixField);
  if (cut == std::string::npos || name.size() - cut - 1 > NameField || cut == 0)
    throw AdminError("The name " + name + " is too long for the archive");
  block.replace(0, name.size() - cut - 1, name.substr(cut + 1));
  block.replace(345, cut, name.substr(0, cut));
}

std::string Field(const std::string& block, size_t offset, size_t width) {
  const std::string raw = block.substr(offset, width);
  return raw.substr(0, raw.find('\0'));
}

// Runs a program with the bytes on its standard input and returns its standard output.
std::string Filter(const std::vector<std::string>& command, const std::string& input) {
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0) throw AdminError(std::string("Cannot run gzip: ") + std::strerror(errno));
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    throw AdminError(std::string("Cannot run gzip: ") + std::strerror(errno));
  }
  std::vector<std::string> words = command;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // dup2 leaves 0 and 1 open across execv while the pipes' original ends close. A child that
    // kept in[1] would never see the end of its input.
    if (dup2(in[0], 0) < 0 || dup2(out[1], 1) < 0) _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // The parent's copy of out[1] has to go, or read would never report the end of the output.
  close(in[0]);
  close(out[1]);
  if (pid < 0) {
    close(in[1]);
    close(out[0]);
    throw AdminError(std::string("Cannot run gzip: ") + std::strerror(errno));
  }
  // Feed and drain together: either pipe may fill while the other waits.
  struct sigaction ignore{}, previous{};
  // A child that ends early would otherwise end this process by SIGPIPE; now write fails with
  // EPIPE instead. Set after fork, so the child does not inherit it.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);
  std::string output;
  size_t fed = 0;
  int writeFd = in[1];
  if (input.empty()) {
    close(writeFd);
    writeFd = -1;
  }
  for (;;) {
    pollfd fds[2] = {{out[0], POLLIN, 0}, {writeFd, POLLOUT, 0}};
    if (poll(fds, writeFd >= 0 ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (writeFd >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t n = write(writeFd, input.data() + fed, std::min<size_t>(input.size() - fed, 65536));
      if (n > 0) fed += static_cast<size_t>(n);
      if (n < 0 && errno != EINTR && errno != EAGAIN) fed = input.size();
      if (fed == input.size()) {
        close(writeFd);
        writeFd = -1;
      }
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buffer[65536];
      const ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n > 0) output.append(buffer, static_cast<size_t>(n));
      else if (n == 0 || errno != EINTR) break;
    }
  }
  if (writeFd >= 0) close(writeFd);
  // Closed before waitpid: if the loop ended early, a child still writing gets an error and can
  // end, rather than both waiting.
  close(out[0]);
  sigaction(SIGPIPE, &previous, nullptr);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw AdminError(command[0] + " failed" + (command.size() > 2 && command[1] == "-d" ? ": the archive is damaged" : ""));
  return output;
}

const char* const Gzip = "/bin/gzip";

}  // namespace

bool IsSafeMemberName(const std::string& name) {
  if (name.empty() || name.front() == '/') return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

std::string EncodeTar(const std::vector<ArchiveMember>& members) {
  std::string stream;
  const long long now = static_cast<long long>(std::time(nullptr));
  for (const ArchiveMember& member : members) {
    std::string block(BlockSize, '\0');
    PutName(block, member.Folder ? member.Name + "/" : member.Name);
    PutOctal(block, 100, 8, member.Mode & 07777);
    PutOctal(block, 108, 8, 0);
    PutOctal(block, 116, 8, 0);
    PutOctal(block, 124, 12, member.Folder ? 0 : member.Bytes.size());
    PutOctal(block, 136, 12, static_cast<unsigned long long>(now));
    block[156] = member.Folder ? '5' : '0';
    // The literal is split so that "\0" and "00" are not read as one octal escape; the length 8 is
    // given because of the NUL inside.
    block.replace(257, 8, std::string("ustar\0" "00", 8));
    // Comes last because it sums the other fields. Width 7 gives six digits and a NUL, and the
    // space fills byte 155.
    PutOctal(block, 148, 7, Checksum(block));
    block[155] = ' ';
    stream += block;
    if (member.Folder) continue;
    stream += member.Bytes;
    // 1000 bytes get 24 of padding to reach 1024; the outer remainder makes it 0 for 1024 bytes.
    stream.append((BlockSize - member.Bytes.size() % BlockSize) % BlockSize, '\0');
  }
  stream.append(2 * BlockSize, '\0');
  return stream;
}

std::vector<ArchiveMember> DecodeTar(const std::string& stream) {
  std::vector<ArchiveMember> members;
  size_t at = 0;
  for (;;) {
    // A stream that lacks the closing zero block ends here, even when it is cut exactly between
    // two members.
    if (at + BlockSize > stream.size()) throw AdminError("The archive ends in the middle");
    const std::string block = stream.substr(at, BlockSize);
    if (block == std::string(BlockSize, '\0')) return members;
    if (GetOctal(block, 148, 8) != Checksum(block)) throw AdminError("The archive is damaged (checksum)");
    ArchiveMember member;
    const std::string prefix = Field(block, 345, PrefixField);
    member.Name = (prefix.empty() ? "" : prefix + "/") + Field(block, 0, NameField);
    const char type = block[156];
    member.Folder = type == '5';
    if (member.Folder && !member.Name.empty() && member.Name.back() == '/') member.Name.pop_back();
    if (!member.Folder && type != '0' && type != '\0')
      throw AdminError("The archive holds " + member.Name + ", which is not a plain file or folder");
    if (!IsSafeMemberName(member.Name)) throw AdminError("The archive holds the unsafe name \"" + member.Name + "\"");
    // Set-user-ID, set-group-ID and sticky bits are dropped, though EncodeTar stores them.
    member.Mode = static_cast<mode_t>(GetOctal(block, 100, 8) & 0777);
    const size_t size = member.Folder ? 0 : static_cast<size_t>(GetOctal(block, 124, 12));
    at += BlockSize;
    if (at + size > stream.size()) throw AdminError("The archive ends in the middle of " + member.Name);
    member.Bytes = stream.substr(at, size);
    at += (size + BlockSize - 1) / BlockSize * BlockSize;
    members.push_back(std::move(member));
  }
}

// -n keeps name and time out of the gzip header, so they do not vary the result.
std::string Compress(const std::string& bytes) { return Filter({Gzip, "-c", "-n"}, bytes); }

std::string Decompress(const std::string& bytes) { return Filter({Gzip, "-d", "-c"}, bytes); }
