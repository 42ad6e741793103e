#pragma once
#include <QString>

// The working folders. All are "/"-separated paths without a trailing "/".
// default_Folder = <GenericDataLocation>/DQ SoftWare/青禾乐匣 with Lyrics, Cache
// and List below it; appData_Folder = <Documents>/DQ SoftWare/青禾乐匣 with
// DelFilesLog below it.
extern QString default_Folder;
extern QString lrcSave_Folder;
extern QString playCacheSave_Folder;
extern QString playListSave_Folder;
extern QString appData_Folder;
extern QString delFilesLog_Folder;

// Fixes the default folders, takes the stored ones, creates them all and
// writes the identity values with the settings keys: fix_Play_Folders and
// then create_Play_Set.
void init_Play_Set();
// The first half, which only reads: the folders are known, nothing is made.
void fix_Play_Folders();
// The second half, which writes: the folders and the settings file. The
// start-up runs it only once it knows that no other copy runs, as a copy
// that ends must leave every file as it found it.
void create_Play_Set();

// Takes the three stored folders. A stored folder that is empty, "/" (which
// one trailing "/" strips to empty) or relative falls back to its default.
void load_Folder_Set();

// Creates the six working folders; a folder that cannot be created is skipped.
void create_Set_Folder();

// Removes what interrupted saves left: the temporaries recorded as unfinished
// wherever they lie, and temporary files of our own naming in the player's own
// folders (settings, the default lyrics, list and cache folders, deletion log).
void remove_Stale_Saves();

namespace folderSet {
// The default of each stored folder (0 lyrics, 1 playlist, 2 cache).
QString defaultFolder(int which);
// A stored folder as load_Folder_Set takes it: one trailing "/" (or "\")
// stripped; empty or relative gives `fallback`.
QString acceptStoredFolder(const QString &stored, const QString &fallback);
// The corrupt-settings notice in the given language (0-3; others Chinese),
// naming the file the bad settings were kept in.
QString settingsSetAside_Text(int language, const QString &keptFile);
} // namespace folderSet
