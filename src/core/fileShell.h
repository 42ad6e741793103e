#pragma once
#include <QByteArray>
#include <QString>

// Small file and shell utilities every subsystem uses. Paths are "/"-separated.

// Upper-case extension after the last "." of the whole path ("" when none);
// a dot in a folder name counts when the file name has none.
QString get_File_Ext(const QString &path);
// The path up to and including its last "/" ("" when none).
QString get_File_Folder(const QString &path);
// True for the 20 media extensions.
bool is_Media_File(const QString &path);

// Deletes one file (the path taken literally); failures are not reported.
bool del_File_Cmd(const QString &path);
// Creates a folder with its missing parents; failures are not reported.
void make_Folder_Cmd(const QString &path);

// The one filter for every link handed to the desktop: an http or https link
// (with a host) as it is; a mailto link as its plain address alone, since a
// mail program may honour fields such as "attach=" and put the user's files
// into a draft; empty for anything else (file:, paths, other schemes, control
// characters), which is never opened.
QString outside_Link_Target(const QString &link);
// Opens a link through that filter. False when it was refused.
bool open_Outside_Link(const QString &link);
// A mail address as shown and sent: the plain address of `text`, which may
// already start with "mailto:"; empty when it is not a plain address.
QString mail_Address(const QString &text);

// Opens the mail program for an address (with or without "mailto:"), through
// the link filter. False when the address is unusable.
bool send_Mail(const QString &address);
// Web links (http, https, mailto) open in the browser / mail program through
// the link filter; an existing local folder or file opens in the file manager
// and is never run. Anything else is refused (False). Starting a program is not this call's job:
// that is shell::startProgram, for our own executable or a verified update.
bool open_Url(const QString &target);

// Copies `source` (a file, or several separated by NUL characters) into the
// folder `destination`. Asks before overwriting, never copies a file onto
// itself, and shows copyFile_Error when any copy failed. True when all copied.
bool file_Copy(const QString &source, const QString &destination);

// 5 Documents, 51 the private temp folder (mode 0700); every result ends with
// "/"; 5 and 51 are never empty; an unknown code gives "/".
QString get_Special_Folder(int code);

// Text into a byte array: an allocated array keeps its size (the text is
// padded with NULs to it, and so is the caller's text); an empty array takes
// the text's bytes.
void string_To_Bytes(QByteArray &bytes, QString &text);
bool isArray_Empty(const QByteArray &bytes);
QString bytes_To_String(const QByteArray &bytes);

// The version record of an executable; only InternalName is used.
struct fileVersion_Type {
    QString InternalName;
};
extern fileVersion_Type file_Version_Info;
// Clears the record, then fills it from the version values embedded in the
// executable at `path` (left empty when it carries none or cannot be read).
void get_File_Version_Info(const QString &path);
