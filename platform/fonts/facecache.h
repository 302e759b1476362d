// The faces each font file held when it was last described, kept in the
// host's cache directory between runs, so that reading the font
// directories at start opens through FreeType only the files that are new
// or have changed since. A record is taken only for a file whose size,
// times and inode are those it was recorded with; a record file that is
// unreadable, of another version or in any way malformed counts as empty.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "fonts/catalog.h"

struct stat;

namespace fonts {

// What tells a file's contents apart without reading them.
struct FileKey {
  long long size = -1;
  long long mtimeNs = 0;
  long long ctimeNs = 0;
  unsigned long long inode = 0;
  bool operator==(const FileKey&) const = default;
};
FileKey KeyOf(const struct stat& st);

// The faces of one file as the font table describes them: each entry's
// described fields and face index (path, stamp and resource are the
// table's to set).
using FileFaces = std::vector<FaceEntry>;

class FaceCache {
 public:
  // Reads the record file; nothing is kept from one in any doubt.
  void Load(const std::string& path);
  // The faces recorded for the file, when its key is the one recorded.
  const FileFaces* Find(const std::string& path, const FileKey& key) const;
  // What the file holds now, for the record file written next.
  void Note(const std::string& path, const FileKey& key, const FileFaces& faces);
  // Writes the record file when a noted file differs from what was read:
  // the noted files, and the files read that were not noted and are
  // still as recorded. A file changed within the last seconds before
  // nowNs is left out (a change in the same tick of the file system's
  // clock would not show in its times). False when nothing was written.
  bool Save(const std::string& path, long long nowNs) const;

  struct Record {
    FileKey key;
    FileFaces faces;
  };
  using Records = std::map<std::string, Record>;

 private:
  Records loaded_, noted_;
};

// The record file in the host's cache directory; empty when there is none.
std::string FaceCachePath();

}  // namespace fonts
