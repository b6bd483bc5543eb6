// Removal of files, read-only ones too, and of a folder with everything
// below it.
#ifndef SUITE_FOLDER_TREE_H
#define SUITE_FOLDER_TREE_H

#ifdef __cplusplus
extern "C" {
#endif

// Deletes the folder, its files (read-only ones too) and its subfolders;
// 1 when the folder is gone, 0 when something stays.
int RemoveFolderTree(const char *folder);

// Deletes a file; a read-only one loses that attribute first (and gets it
// back when the file still cannot be deleted). 1 when the file is gone.
int RemoveFileEvenReadOnly(const char *path);

#ifdef __cplusplus
}
#endif

#endif
