#pragma once
#include <QString>

// The program's place in the desktop's file associations (freedesktop.org): two desktop entries
// in $XDG_DATA_HOME/applications (else ~/.local/share/applications) and the per-user defaults
// in $XDG_CONFIG_HOME/mimeapps.list (else ~/.config/mimeapps.list).
//
//   "glimt-open.desktop"   the "Open with Glimt" entry, for any file: it names
//                          application/octet-stream, from which the type database derives
//                          every type of file. File managers that follow the derivation (Qt's
//                          and KDE's) offer it for every file; those built on GIO look up a
//                          file's own type and its declared parents only, and offer it for
//                          files of no more precise type. Naming more types would not do
//                          better: an entry of the user's own folder is the first candidate
//                          for every type it names, so it would open every file whose type has
//                          no default set. It is no application of its own and the
//                          application menus do not list it;
//   "glimt-icon.desktop"   the handler of icon files, named as the default of
//                          image/vnd.microsoft.icon in "[Default Applications]" while
//                          associated; the default it replaced is kept in the group
//                          "[X-Glimt Previous Defaults]" of the same file, so that
//                          un-associating restores it.
//
// Both entries run the command OpenCommand(program path) and are named "Glimt", the name file
// managers show. Whenever an entry is written with new content or removed, update-desktop-
// database (where installed) rebuilds the folder's cache of types.
// A file that cannot be written or removed makes the routine throw glimt::FileError with the
// reason the system gave, at the first such file. A defaults file that exists but cannot be
// read whole is never written back: associating and un-associating then throw and change
// nothing. Associating writes the handler's entry before the default that names it. A file
// written whose folder could not be flushed stops nothing: the routine makes its other changes
// and then throws that glimt::FileNotFlushed.
namespace glimt {

constexpr const char* kIcoMimeType = "image/vnd.microsoft.icon";
constexpr const char* kOpenEntry = "glimt-open.desktop";
constexpr const char* kIconEntry = "glimt-icon.desktop";

// The two places, read from the environment on every call.
QString ApplicationsFolder();
QString MimeAppsFile();

// The Exec value of both entries: the program path, then "%f". The path is written bare, and
// quoted only when it holds a blank, a control character or a character the desktop entry
// format reserves.
QString OpenCommand(const QString& programPath);

// True when the "Open with Glimt" entry exists and runs exactly OpenCommand(programPath).
bool IsContextMenuSet(const QString& programPath);
void AddContextMenu(const QString& programPath);
void RemoveContextMenu();
void SetContextMenu(const QString& programPath, bool set);

// True when the defaults file and the applications folder can be written (or made).
bool HasIcoKey();
// True when the first default of icon files is the program's icon entry.
bool IsIcoAssociated();
void AssociateIco(const QString& programPath);
void UnassociateIco();
void SetIcoAssociation(const QString& programPath, bool set);

} // namespace glimt
