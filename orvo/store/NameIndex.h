// The names of a participant folder's text files (*.appt, *.note, *.away, *.allday) by year, found
// without listing the whole folder. The folder's listing is kept, year by year, in a
// derived index file <parent>/.names/<folder name> that records the folder's identity,
// change time, modification time and size as they were when it was listed. The index is
// trusted only while the folder still shows exactly that stamp and the stamp was
// already old when it was taken (a change within the same clock tick could not show);
// anything else, or a damaged index, means listing the folder again. Only readers write
// the index, replacing it whole; no writer depends on it.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

// What one request has looked up of its folders' text names, kept current by its
// own writes (FileCache passes them on).
class TextNameCache {
 public:
  // The names in folder that begin with yearText + "_" and end with ".appt", ".note", ".away" or ".allday",
  // in byte order. Throws DiaryError when the folder cannot be read.
  std::vector<std::string> TextNamesOfYear(const std::string& folder, const std::string& yearText);
  // Those of them that begin with prefix (which begins with yearText + "_") and end with suffix.
  std::vector<std::string> TextNamesMatching(const std::string& folder, const std::string& yearText,
                                             std::string_view prefix, std::string_view suffix);

  // Keeps the cache in step with the request's own writes (path: folder + name).
  void NoteTextNameCreated(const std::string& path);
  void NoteTextNameRemoved(const std::string& path);

  // The names of one year in byte order, each followed by "\n", in one block of text: a
  // folder's thousands of names cost one allocation, and a lookup is a binary search.
  struct YearNameBlock {
    std::string Block;
  };
  // What the request knows of one folder: the years looked up, or all years once listed.
  struct FolderNames {
    std::map<std::string, YearNameBlock, std::less<>> Years;
    bool Listed = false;
  };

 private:
  const YearNameBlock& YearNames(const std::string& folder, const std::string& yearText);

  std::map<std::string, FolderNames, std::less<>> known_;
};

// The index file of a folder ("<parent>/.names/<folder name>").
std::string NameIndexPath(const std::string& folder);
