// The C runtime of the workstation's programs: file streams, formatted
// output, environment lookup, the command processor and program exit,
// built only on DOS services (int 21h) as a DOS compiler's library is.
//
// The system's code uses these instead of the host's <cstdio>/<cstdlib> so
// that every file it touches is a DOS file on a workstation drive and every
// line it prints goes where a DOS program's standard output goes.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace crt {

// An open stream. Text mode (no "b" in the mode) turns "\n" into CR LF on
// write and CR LF into "\n" on read, and a Ctrl-Z ends a text read.
struct File;

// Modes as in C: "r", "w", "a", with optional "b" and "+"; "x" after
// "w" creates the file exclusively (fails when the name exists).
File* fopen(const char* path, const char* mode);
int fclose(File* f);  // 0, or -1 when flushing or closing failed
size_t fread(void* buf, size_t size, size_t count, File* f);
size_t fwrite(const void* buf, size_t size, size_t count, File* f);
int fgetc(File* f);  // -1 at end of file or on error
int fputc(int c, File* f);
char* fgets(char* buf, int n, File* f);
int fputs(const char* s, File* f);
int fprintf(File* f, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
int vfprintf(File* f, const char* fmt, va_list ap) __attribute__((format(printf, 2, 0)));
int fflush(File* f);
// Gives a stream that has not been read or written yet a buffer of size
// bytes; 0 when done, -1 otherwise.
int setvbuf(File* f, size_t size);
int fseek(File* f, long offset, int whence);  // whence: 0 set, 1 current, 2 end
long ftell(File* f);
int feof(File* f);
int ferror(File* f);
// Flushes the stream and asks DOS to commit the file to disc (68h).
int fcommit(File* f);

// Standard output (DOS handle 1): the simulated screen while it is live
// and the host's standard output is a terminal, otherwise the host's
// standard output itself.
File* std_out();
int printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
int puts(const char* s);  // writes s and a newline

// Files and names. A path longer than DOS takes (kMaxPathLength) is
// refused as DOS refuses it ("path not found"): the call fails and no
// shorter name is used instead.
constexpr size_t kMaxPathLength = 127;
int remove(const char* path);
int rename(const char* from, const char* to);
// Renames from over to, replacing to if it exists, in one step: a crash
// leaves either the old or the new file, never neither.
int replace(const char* from, const char* to);
bool exists(const char* path);
// Makes a unique file name from a template ending in "XXXXXX": the six
// X's become a letter and five digits of the program's PSP segment, the
// letter counting up from 'a' until the name does not exist. Returns the
// template, changed in place, or null when no name could be made.
char* mktemp(char* template_text);

// A temporary file that must not outlive the program (the new content of
// a save before it replaces the old): while it is marked, it is removed
// when the program ends through exit() or is ended by a signal (SIGTERM,
// SIGHUP, SIGINT ...; a signal the process ignores changes nothing). One
// file at a time; unmark it once it has been renamed or removed.
void mark_temporary(const char* path);
void unmark_temporary();
// Removes the marked file now (the program is ending) and unmarks it.
void remove_marked_temporary();

// Environment: the host process environment first (so that a user can set
// DATAFILE in the shell that starts a program), then the program's own DOS
// environment block.
const char* getenv(const char* name);

// Runs a command through the workstation's command processor; -1 when it
// cannot be run (a command longer than a command tail holds).
int system(const char* command);

// Ends the program: flushes every stream, lets the workstation save its
// state and restore the terminal, and exits with status.
[[noreturn]] void exit(int status);

}  // namespace crt
