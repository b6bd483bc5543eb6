// Every file below a folder with its bytes, keyed by the path inside it,
// for comparing a copied tree with its original.
#ifndef TREE_BYTES_H
#define TREE_BYTES_H

#include <windows.h>

#include <map>
#include <string>

#include "suite_testing.h"

inline void TreeBytesInto(const std::string &folder, const std::string &prefix, std::map<std::string, std::string> *out) {
  for (const std::string &name : FolderNames(folder)) {
    const std::string path = folder + "\\" + name;
    DWORD a = GetFileAttributesA(path.c_str());
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY))
      TreeBytesInto(path, prefix + name + "\\", out);
    else
      (*out)[prefix + name] = ReadBytes(path);
  }
}

inline std::map<std::string, std::string> TreeBytes(const std::string &folder) {
  std::map<std::string, std::string> files;
  TreeBytesInto(folder, "", &files);
  return files;
}

#endif
